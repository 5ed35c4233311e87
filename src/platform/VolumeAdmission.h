#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QThreadPool;

// The one way in for the reads of users' paths that run off the main thread (listings,
// thumbnails, previews, item values, volume figures). A network share or a FUSE mount whose
// server went away never answers a read of it: such a read holds its thread for as long as the
// volume stays silent. Admission is per volume (the mount holding the path, told by the kernel's
// mount table, never by the volume itself; a path reached through a link counts as on the
// link's volume): a volume with a read already stuck costs no second thread, since every later
// read of it is refused at once until that read comes back or shows life again. A read counts as
// stuck once it has shown no sign of life for kStuckMs: its thread used no processor time and
// it told nothing through answered(). A stuck read also gives its pool's thread back (the pool may run one more
// meanwhile), so no pool is ever filled by one volume, or by a few.
//
// Make one on the thread that reads, before the first system call on the path, and keep it
// until the last; any thread may ask whether a volume answers.
class VolumeAdmission {
public:
    // How long a read may go without a sign of life before its volume counts as silent.
    static constexpr int kStuckMs = 500;

    // Admits a read of `path` on this thread, run by `pool` (none when the thread is not a
    // pool's); refused when the path's volume has a read stuck.
    VolumeAdmission(const QString& path, QThreadPool* pool);
    ~VolumeAdmission();
    VolumeAdmission(const VolumeAdmission&) = delete;
    VolumeAdmission& operator=(const VolumeAdmission&) = delete;

    bool admitted() const { return m_reading != nullptr; }
    // A sign of life between the system calls of a long read: from the reading thread or from
    // a helper thread of the read, while the admission lives.
    void answered() const;
    // The same for whatever admitted read runs on the calling thread, if any: for a thread
    // that waits on a read of another volume, which is not a read of its own that is stuck.
    static void answeredOnThisThread();
    // Makes the calling thread a helper of this read, whose waits answeredOnThisThread tells
    // of; the thread must be done with it before the admission ends.
    void helpOnThisThread() const;
    // Runs `work`, which waits on something other than a volume (a test holding a listing
    // back), on a thread with an admitted read, without its wait counting as the read's.
    static void asideOnThisThread(const std::function<void()>& work);

    // Whether reads of `path` are admitted now: false while its volume has a read stuck. Any
    // thread.
    static bool isAnswering(const QString& path);
    // Runs `then` on the main thread once the volume of `path` answers again (a stuck read of
    // it came back or went on), or soon when it answers now; dropped when `context` has gone by then.
    // Main thread.
    static void whenAnswering(const QString& path, QObject* context, std::function<void()> then);

    // The mount point of the volume holding `path`, from the kernel's table. Any thread.
    static QString volumeOf(const QString& path);
    // The names of the entries of `folder` that are mount points of other volumes. Any thread.
    static QStringList mountPointsIn(const QString& folder);

    // For reads that are waited for with a bound (PathProbe): the read of `volume` that did not
    // come back in time marks it as silent, and unmarks it when it comes back. Any thread.
    static void markStuck(const QString& volume);
    static void markAnswered(const QString& volume);

    struct Reading;

private:
    Reading* m_reading = nullptr;
};
