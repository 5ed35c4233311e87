#pragma once

#include <QString>

#include <atomic>

// A hidden folder that a job fills out of sight beside where its result goes, named by a prefix
// and a new UUID, created exclusively and locked (flock) for as long as this object lives. The
// kernel drops the lock with the last descriptor, also when the process is killed, so a folder
// of the prefix whose lock is free belongs to a job that is no longer running: removeAbandoned
// takes such leftovers away. Blocks on the disk: use it on a worker; one object serves one
// thread.
class StagingFolder {
public:
    // Creates and locks a new folder in `parent`; error() tells a failure.
    StagingFolder(const QString& parent, const QString& prefix);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // The folder; the job moves or removes it itself, under the lock. Empty after a failure.
    const QString& path() const { return m_path; }
    // 0, or the errno value of the failed creation.
    int error() const { return m_error; }

    // Removes the folders of `parent` named by `prefix` and a UUID, owned by this user, whose
    // lock is free. One still locked, by this process or another, is left alone, and so is one
    // whose lock cannot be tried (a file system without locks). Failures are logged; raising
    // `cancelled` stops the removal under way.
    static void removeAbandoned(const QString& parent, const QString& prefix, const std::atomic<bool>* cancelled = nullptr);

private:
    QString m_path;
    int m_lock = -1;
    int m_error = 0;
};
