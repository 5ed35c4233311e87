#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A mount that stops answering, made by the tests' own FUSE file system: every request on it
// waits until the mount goes away with this object, or until `holdMs` have passed (so that a
// test that does wait on it ends, and fails, rather than hanging); the requests then fail.
// Mounting needs the FUSE library at build time, /dev/fuse and the right to mount; without them
// mounted() is false and reason() says why. A caller whose process ends is let go at once, as a
// share lets a killed program go, so that the end of a program can be timed.
class StalledMount {
public:
    // What the volume does once `holdMs` have passed: fail what it held and go away, or fail
    // what it held and every later request while it stays mounted, until this object goes.
    enum class AfterHold { unmount, fail };

    explicit StalledMount(int holdMs, AfterHold after = AfterHold::unmount);
    ~StalledMount();
    StalledMount(const StalledMount&) = delete;
    StalledMount& operator=(const StalledMount&) = delete;

    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    // The mount point; a folder that exists before the mount and after it.
    QString path() const;
    // Lets every waiting request fail and unmounts, as the destructor does, keeping the
    // mount point's folder: a volume that answers again, with an empty folder.
    void release();
    // Waits until a request of `operation` (as FUSE names it: "opendir", "getattr", "lookup"…;
    // empty for any) is held, one made since the last call; false when none came within `ms`.
    bool waitForHeld(const QByteArray& operation, int ms);

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    bool m_mounted = false;
    QString m_reason;
};
