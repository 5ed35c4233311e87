#pragma once

#include <QByteArray>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The small files of a tree copy, copied on a few threads while the copier goes on walking the
// tree: for many small files the time goes to system calls that wait on nothing but each
// other, not to the disk. Each folder's files form a batch that the copier waits for before it
// sets the folder's own status and closes it, so no file is written into a closed folder and
// a folder's times are set after its last entry is in. Every call but the copying itself is
// made on the copier's thread, which also hears of each finished file there.
class SmallFileCopies {
public:
    // Copies the open file `source` (regular, with status `info`) into the open folder
    // `targetFolder` as `name`, setting `copied` to its bytes as copied; 0 or an errno value.
    // Runs on the pool's threads; `stopped` turns true when the copy as a whole must stop.
    using CopyOne = std::function<int(int source, const struct stat& info, int targetFolder, const char* name,
                                      const std::atomic<bool>& stopped, qint64& copied)>;

    // The files of one folder, and the first error any of them met.
    struct Batch {
        int pending = 0;
        int error = 0;
    };

    SmallFileCopies(CopyOne copyOne, std::function<void(qint64 bytes)> onFileDone);
    ~SmallFileCopies();
    SmallFileCopies(const SmallFileCopies&) = delete;
    SmallFileCopies& operator=(const SmallFileCopies&) = delete;

    // Queues the file `source` (whose descriptor this takes over) of `batch`. Waits while many
    // files are queued already, so that open descriptors stay few.
    void add(Batch& batch, int source, const struct stat& info, int targetFolder, QByteArray name);

    // Waits until every file of `batch` is in or has failed, asking `isCancelled` meanwhile;
    // the batch's first error, ECANCELED when cancelled, else 0.
    [[nodiscard]] int wait(Batch& batch, const std::function<bool()>& isCancelled);

    // Stops the files not yet copied; those under way stop at their next chunk.
    void stop() { m_stopped.store(true); }
    bool stopped() const { return m_stopped.load(); }

    // A file is copied on the pool when it is no larger than this: a large file on its own
    // keeps the disk busy, and is copied on the copier's thread with its progress reported.
    static constexpr qint64 kLargestFile = 1 << 20;

private:
    struct Task {
        Batch* batch;
        int source;
        struct stat info;
        int targetFolder;
        QByteArray name;
    };

    void work();
    // Hands the sizes of the files finished so far to onFileDone; with the lock held.
    void reportDone(std::unique_lock<std::mutex>& lock);

    CopyOne m_copyOne;
    std::function<void(qint64)> m_onFileDone;
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    std::condition_variable m_queued;  // a task was queued, or the pool is ending
    std::condition_variable m_changed; // a task finished or was taken
    std::deque<Task> m_tasks;
    std::vector<qint64> m_done;
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};
