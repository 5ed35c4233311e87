#pragma once

#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

// One background job that must not outlive the program: a copy, an archive job, a count, an
// undo's copy. It holds the job's cancel flag and is among the running jobs from `start`
// until its work has returned or thrown, so the quit can cancel every job and wait for each
// to tidy up (a copy cut off by the process ending would leave a partial file).
//
// The work must not own the last reference to a QObject: what it hands to the main thread
// may be dropped unrun at quit, and a QObject released then would post its deletion while
// the application holds its event lock. Keep such objects on the main thread and give the
// work and its completion QPointers.
class LongJob : public std::enable_shared_from_this<LongJob> {
public:
    using Work = std::function<void(const LongJob& job)>;

    static std::shared_ptr<LongJob> create();

    // Runs `work` on `pool` (the long-job pool unless told). Registered before this returns,
    // withdrawn once `work` has returned or thrown (what it throws is logged and dropped). Once.
    void start(Work work, QThreadPool* pool = nullptr);

    // Safe from any thread, also before `start`; the work sees it at its next check.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // The flag itself, for the services that poll one.
    const std::atomic<bool>& cancelFlag() const { return m_cancelled; }

    // Cancels every running job and returns once all have withdrawn. Main thread, at quit.
    static void cancelAllAndWait();
    // How many jobs are registered now.
    static int runningCount();

private:
    LongJob() = default;

    // Only ever goes from false to true, so relaxed ordering is enough.
    std::atomic<bool> m_cancelled{false};
};
