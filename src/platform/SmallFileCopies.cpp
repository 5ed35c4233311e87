#include "SmallFileCopies.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace {
// Enough files queued to keep every thread busy; few enough that their descriptors stay far
// below the process's limit.
constexpr size_t kMostQueued = 64;
constexpr unsigned kMostThreads = 8;
// How often a wait looks at the cancel flag.
constexpr std::chrono::milliseconds kCancelPoll(50);
} // namespace

SmallFileCopies::SmallFileCopies(CopyOne copyOne, std::function<void(qint64 bytes)> onFileDone)
    : m_copyOne(std::move(copyOne))
    , m_onFileDone(std::move(onFileDone))
{
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, kMostThreads);
    m_threads.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

SmallFileCopies::~SmallFileCopies()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        // Nobody waits for what is still queued: the copy has ended without it.
        for (const Task& task : m_tasks)
            close(task.source);
        m_tasks.clear();
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void SmallFileCopies::add(Batch& batch, int source, const struct stat& info, int targetFolder, QByteArray name)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_tasks.size() < kMostQueued; });
    ++batch.pending;
    m_tasks.push_back(Task{&batch, source, info, targetFolder, std::move(name)});
    reportDone(lock);
    m_queued.notify_one();
}

int SmallFileCopies::wait(Batch& batch, const std::function<bool()>& isCancelled)
{
    std::unique_lock lock(m_mutex);
    while (batch.pending > 0) {
        m_changed.wait_for(lock, kCancelPoll);
        reportDone(lock);
        if (!m_stopped.load() && isCancelled && isCancelled())
            stop();
    }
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
        m_changed.notify_all();
        lock.unlock();

        qint64 copied = 0;
        const int error = m_stopped.load()
            ? ECANCELED
            : m_copyOne(task.source, task.info, task.targetFolder, task.name.constData(), m_stopped, copied);
        close(task.source);

        lock.lock();
        if (error) {
            if (!task.batch->error)
                task.batch->error = error;
            // One file that cannot be copied ends the whole copy, as it does without the pool.
            m_stopped.store(true);
        } else {
            m_done.push_back(copied);
        }
        --task.batch->pending;
        m_changed.notify_all();
    }
}
