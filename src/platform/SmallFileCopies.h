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
// other, not to the disk. The walk only lists: the threads open each entry its folder's listing
// calls a regular file, and hand back to the copier what turns out large or no longer regular.
// Each folder's files form a batch that the copier waits for before it sets the folder's own
// status and closes it, so no file is written into a closed folder and a folder's times are
// set after its last entry is in. The copier hears of each finished file on its own thread.
class SmallFileCopies {
public:
    // An entry a thread did not copy: larger than kLargestFile, or no longer a regular file.
    // `source` is the entry open as a file with its status `info`, or -1 when it could not be
    // opened as one (a link swapped in); its taker closes it.
    struct HandedBack {
        int source = -1;
        struct stat info {};
        QByteArray name;
    };

    // What a thread made of one entry: copied (`copied` bytes), failed (`error`, an errno
    // value), or handed back.
    struct Outcome {
        int error = 0;
        qint64 copied = 0;
        bool handedBack = false;
        int source = -1;
        struct stat info {};
    };

    // Opens the entry `name` of the open folder `sourceFolder` and, when it is a small regular
    // file, copies it into the open folder `targetFolder` under the same name. Runs on the
    // pool's threads; `stopped` turns true when the copy as a whole must stop.
    using CopyOne = std::function<Outcome(int sourceFolder, const char* name, int targetFolder, const std::atomic<bool>& stopped)>;
    // Copies an entry handed back, on the copier's thread; 0 or an errno value.
    using TakeBack = std::function<int(HandedBack& entry)>;

    // The entries of one folder, and the first error any of them met.
    struct Batch {
        int pending = 0;
        int error = 0;
        std::vector<HandedBack> handedBack;
    };

    SmallFileCopies(CopyOne copyOne, std::function<void(qint64 bytes)> onFileDone);
    ~SmallFileCopies();
    SmallFileCopies(const SmallFileCopies&) = delete;
    SmallFileCopies& operator=(const SmallFileCopies&) = delete;

    // Queues the entry `name` of `batch`, which its folder lists as a regular file. Waits while
    // many entries are queued already. Returns the entries of `batch` handed back so far, for
    // the caller to copy the long way: a large file then goes on beside the small ones.
    [[nodiscard]] std::vector<HandedBack> add(Batch& batch, int sourceFolder, QByteArray name, int targetFolder);

    // Waits until every entry of `batch` is in or has failed, copying those handed back with
    // `takeBack` and asking `isCancelled` meanwhile; the batch's first error, ECANCELED when
    // cancelled, else 0.
    [[nodiscard]] int wait(Batch& batch, const std::function<bool()>& isCancelled, const TakeBack& takeBack);

    // Stops the files not yet copied; those under way stop at their next chunk.
    void stop() { m_stopped.store(true); }
    bool stopped() const { return m_stopped.load(); }

    // A file is copied on the pool when it is no larger than this: a large file on its own
    // keeps the disk busy, and is copied on the copier's thread with its progress reported.
    static constexpr qint64 kLargestFile = 1 << 20;

private:
    struct Task {
        Batch* batch;
        int sourceFolder;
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
