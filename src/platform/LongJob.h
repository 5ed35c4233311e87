#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// One background job that must not outlive the program: a copy, an archive job, a count, a
// removal, a search. It holds the job's cancel flag and is among the running jobs from `start`
// until its work has ended, so the quit can cancel every job and give each that writes a
// bounded grace to tidy up (a copy removes its partial output). A job that only reads users'
// paths (a search, a count) is cancelled at the quit but never waited for: a volume that
// stopped answering may never let it return, and ending the process leaves nothing of it
// behind. Nor is a job that writes waited for past its grace: one whose worker waits inside the
// kernel on such a volume never sees its cancel. Leaving it is safe because a copied file gets
// its name only once complete, so the most an unfinished job leaves is what it had finished
// (the folders a tree copy had made, the files complete in them). Whoever starts a job that has
// a cancel keeps it, to cancel it when its reason to run goes away; a job without one (an
// extraction) runs to its end, or to the quit.
//
// The work returns its result and the job hands it to the main thread, once, whichever way the
// work ended: finished, cancelled (the work returns what it has) or thrown. Owners never post
// their own way back.
//
// The work must not own the last reference to a QObject: the delivery may be dropped unrun at
// quit, and a QObject released then would post its deletion while the application holds its
// event lock. Keep such objects on the main thread and give the work and its completion
// QPointers.
class LongJob : public std::enable_shared_from_this<LongJob> {
public:
    template <typename Work>
    using Result = std::invoke_result_t<Work&, const LongJob&>;
    // Main thread: the work's result, or none when it threw (see `error`).
    template <typename Work>
    using Done = std::function<void(std::optional<Result<Work>> result)>;

    // What the job's work does to users' files, which decides how the quit treats it. A job
    // that changes nothing must say so; unless told, a job counts as one that writes.
    enum class Kind {
        writes, // given a grace at the quit, on the long jobs' pool
        reads,  // left at the quit, on the long reads' pool
    };

    static std::shared_ptr<LongJob> create(Kind kind = Kind::writes);

    // Runs `work` on its kind's pool, then calls `done` on the main thread with what it
    // returned. With an `owner`, `done` is dropped when the owner is gone by
    // then, also when the work was still running as it went. Registered before this returns,
    // withdrawn once the work has ended and its result is on its way. Once per job. Main thread.
    template <typename Work>
    void start(Work work, Done<Work> done = {}, QObject* owner = nullptr);

    // Safe from any thread, also before `start`; the work sees it at its next check.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // The flag itself, for the services that poll one.
    const std::atomic<bool>& cancelFlag() const { return m_cancelled; }

    // What the work threw, when it threw; empty otherwise. Read it in `done`, where it is set.
    const QString& error() const { return m_error; }

    // The quit's part, main thread. Cancels every running job.
    static void cancelAll();
    // Returns once every job that writes has withdrawn, or at `deadline`: whether they all
    // have. Those that read are left to the grace the pools give them.
    [[nodiscard]] static bool waitForWrites(QDeadlineTimer deadline);
    // Both, with no deadline: for whoever must find every job that writes tidied up, as a test.
    static void cancelAllAndWaitForWrites();
    // How many jobs are registered now, of both kinds.
    static int runningCount();

    Kind kind() const { return m_kind; }

private:
    explicit LongJob(Kind kind)
        : m_kind(kind)
    {
    }

    // The untyped core of `start`: `work` fills what `deliver` hands on.
    void run(std::function<void(const LongJob& job)> work, std::function<void()> deliver, QObject* owner);

    const Kind m_kind;

    // Only ever goes from false to true, so relaxed ordering is enough.
    std::atomic<bool> m_cancelled{false};
    // Written by the worker before the delivery is posted, read by the delivery.
    QString m_error;
};

template <typename Work>
void LongJob::start(Work work, Done<Work> done, QObject* owner)
{
    static_assert(!std::is_void_v<Result<Work>>, "a long job's work returns what its owner gets");
    auto result = std::make_shared<std::optional<Result<Work>>>();
    std::function<void()> deliver;
    if (done)
        deliver = [result, done = std::move(done)] { done(std::move(*result)); };
    run([result, work = std::move(work)](const LongJob& job) mutable { result->emplace(work(job)); },
        std::move(deliver), owner);
}
