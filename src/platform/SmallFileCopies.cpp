/*
 * Runs a fixed pool of threads that take entries from one queue under one mutex, copy each with
 * the given function and file the outcome in that entry's batch. add holds the walker back while
 * the queue is full; wait drains a batch, copying handed-back entries on the caller's thread.
 * Sizes of finished files gather in a list that reportDone passes to the callback without the
 * lock. One failure or a cancel sets the shared stop flag, after which threads count the remaining
 * entries as cancelled.
 */
#include "SmallFileCopies.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace {
// Enough entries queued to keep every thread busy while the walk lists the next folder; a
// queued entry holds no descriptor.
constexpr size_t kMostQueued = 1024;
constexpr unsigned kMostThreads = 8;
// How often a wait looks at the cancel flag.
constexpr std::chrono::milliseconds kCancelPoll(50);
} // namespace

SmallFileCopies::SmallFileCopies(CopyOne copyOne, std::function<void(qint64 bytes)> onFileDone)
    : m_copyOne(std::move(copyOne))
    , m_onFileDone(std::move(onFileDone))
{
    // hardware_concurrency may report 0 when unknown, so the clamp gives 2 threads then or on one
    // core, and 8 on a 16-core machine.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, kMostThreads);
    m_threads.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

// A thread busy with a task finishes it, loops back, sees m_ending and returns, so join waits at
// most for the tasks under way.
SmallFileCopies::~SmallFileCopies()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        // Nobody waits for what is still queued: the copy has ended without it.
        m_tasks.clear();
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

std::vector<SmallFileCopies::HandedBack> SmallFileCopies::add(Batch& batch, int sourceFolder, QByteArray name,
                                                             int targetFolder)
{
    std::unique_lock lock(m_mutex);
    // The walker sleeps until a thread takes a task and notifies m_changed, so the queue never
    // grows past kMostQueued.
    m_changed.wait(lock, [this] { return m_tasks.size() < kMostQueued; });
    ++batch.pending;
    m_tasks.push_back(Task{&batch, sourceFolder, targetFolder, std::move(name)});
    m_queued.notify_one();
    std::vector<HandedBack> handedBack;
    // Swapping empties the batch's list, so each handed-back entry reaches only one caller, of add
    // or of wait.
    handedBack.swap(batch.handedBack);
    reportDone(lock);
    return handedBack;
}

int SmallFileCopies::wait(Batch& batch, const std::function<bool()>& isCancelled, const TakeBack& takeBack)
{
    std::unique_lock lock(m_mutex);
    while (batch.pending > 0 || !batch.handedBack.empty()) {
        // Sleeps only when nothing is waiting to be taken back; the timed wait lets the cancel be
        // checked every 50 ms even when no thread signals.
        if (batch.handedBack.empty())
            m_changed.wait_for(lock, kCancelPoll);
        std::vector<HandedBack> handedBack;
        handedBack.swap(batch.handedBack);
        reportDone(lock);
        if (!handedBack.empty()) {
            // takeBack may copy a large file for a long time; unlocking lets the threads file
            // their outcomes meanwhile.
            lock.unlock();
            int error = 0;
            for (HandedBack& entry : handedBack) {
                // Once an error is met or the pool has stopped, the remaining entries are not
                // copied, but their open descriptors are still closed, as their taker owns them.
                if (!error && !m_stopped.load())
                    error = takeBack(entry);
                else if (entry.source >= 0)
                    close(entry.source);
            }
            lock.lock();
            // ECANCELED stops the pool without being kept, so wait then returns ECANCELED through
            // m_stopped unless an earlier error was kept.
            if (error && error != ECANCELED && !batch.error)
                batch.error = error;
            if (error)
                m_stopped.store(true);
        }
        if (!m_stopped.load() && isCancelled && isCancelled())
            stop();
    }
    // A last report for files that finished after the loop's final swap.
    reportDone(lock);
    if (batch.error)
        return batch.error;
    return m_stopped.load() ? ECANCELED : 0;
}

void SmallFileCopies::reportDone(std::unique_lock<std::mutex>& lock)
{
    if (m_done.empty() || !m_onFileDone)
        return;
    std::vector<qint64> done;
    done.swap(m_done);
    // The report may publish progress: the threads go on copying meanwhile.
    lock.unlock();
    for (const qint64 bytes : done)
        m_onFileDone(bytes);
    lock.lock();
}

void SmallFileCopies::work()
{
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_queued.wait(lock, [this] { return m_ending || !m_tasks.empty(); });
        if (m_ending)
            return;
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // Room has opened in the queue, which wakes a walker held in add.
        m_changed.notify_all();
        lock.unlock();

        const Outcome outcome = m_stopped.load() ? Outcome{.error = ECANCELED}
                                                 : m_copyOne(task.sourceFolder, task.name.constData(), task.targetFolder, m_stopped);

        lock.lock();
        // The entry takes the task's name and the open descriptor, which its taker now owns.
        if (outcome.handedBack) {
            task.batch->handedBack.push_back(HandedBack{outcome.source, outcome.info, std::move(task.name)});
        } else if (outcome.error) {
            if (!task.batch->error)
                task.batch->error = outcome.error;
            // One file that cannot be copied ends the whole copy, as it does without the pool.
            m_stopped.store(true);
        } else {
            m_done.push_back(outcome.copied);
        }
        // Lowered under the lock only after the outcome is filed, so a waiter that sees pending
        // reach 0 also sees the batch's error and handed-back entries.
        --task.batch->pending;
        m_changed.notify_all();
    }
}
