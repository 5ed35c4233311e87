#include "LongJob.h"

#include "Queues.h"

#include <QDebug>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>

namespace {

struct Registry {
    std::mutex lock;
    std::condition_variable ended;
    std::set<std::shared_ptr<LongJob>> running;
    // Those of `running` that write, which the quit waits for.
    int writing = 0;
};

Registry& registry()
{
    static Registry* instance = new Registry;
    return *instance;
}

// Withdraws the job however its work ends.
class Withdrawal {
public:
    explicit Withdrawal(std::shared_ptr<LongJob> job)
        : m_job(std::move(job))
    {
    }
    ~Withdrawal()
    {
        Registry& r = registry();
        {
            const std::lock_guard lock(r.lock);
            if (r.running.erase(m_job) > 0 && m_job->kind() == LongJob::Kind::writes)
                --r.writing;
        }
        r.ended.notify_all();
    }
    Withdrawal(const Withdrawal&) = delete;
    Withdrawal& operator=(const Withdrawal&) = delete;

private:
    std::shared_ptr<LongJob> m_job;
};

} // namespace

std::shared_ptr<LongJob> LongJob::create(Kind kind)
{
    return std::shared_ptr<LongJob>(new LongJob(kind));
}

void LongJob::run(std::function<void(const LongJob& job)> work, std::function<void()> deliver, QObject* owner)
{
    std::shared_ptr<LongJob> self = shared_from_this();
    {
        Registry& r = registry();
        const std::lock_guard lock(r.lock);
        if (r.running.insert(self).second && m_kind == Kind::writes)
            ++r.writing;
    }
    // Made here, on the main thread: a worker cannot tell an owner that has just gone from one
    // that was never given.
    const QPointer<QObject> guard(owner);
    (m_kind == Kind::writes ? Queues::longJobs() : Queues::longReads())
        .start([self, work = std::move(work), deliver = std::move(deliver), guard, guarded = owner != nullptr]() mutable {
            const Withdrawal withdrawal(self);
            try {
                work(*self);
            } catch (const std::exception& error) {
                self->m_error = QString::fromLocal8Bit(error.what());
                qWarning("A background job failed: %s", error.what());
            } catch (...) {
                self->m_error = QStringLiteral("unknown failure");
                qWarning("A background job failed.");
            }
            // What the work captured goes before the job is withdrawn, so the quit never finds
            // a finished job still holding it; the delivery is queued by then, and belongs to
            // the main thread from here on.
            work = nullptr;
            if (!deliver)
                return;
            if (guarded)
                Queues::onMain(guard, std::move(deliver));
            else
                Queues::onMain(std::move(deliver));
        });
}

void LongJob::cancelAll()
{
    Registry& r = registry();
    const std::lock_guard lock(r.lock);
    for (const std::shared_ptr<LongJob>& job : r.running)
        job->cancel();
}

bool LongJob::waitForWrites(QDeadlineTimer deadline)
{
    Registry& r = registry();
    std::unique_lock lock(r.lock);
    const auto allWithdrawn = [&r] { return r.writing == 0; };
    if (deadline.isForever()) {
        r.ended.wait(lock, allWithdrawn);
        return true;
    }
    return r.ended.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), allWithdrawn);
}

void LongJob::cancelAllAndWaitForWrites()
{
    cancelAll();
    static_cast<void>(waitForWrites(QDeadlineTimer(QDeadlineTimer::Forever)));
}

int LongJob::runningCount()
{
    Registry& r = registry();
    const std::lock_guard lock(r.lock);
    return int(r.running.size());
}
