#include "LongJob.h"

#include "Queues.h"

#include <QDebug>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>

namespace {

struct Registry {
    std::mutex lock;
    std::condition_variable ended;
    std::set<std::shared_ptr<LongJob>> running;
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
            r.running.erase(m_job);
        }
        r.ended.notify_all();
    }
    Withdrawal(const Withdrawal&) = delete;
    Withdrawal& operator=(const Withdrawal&) = delete;

private:
    std::shared_ptr<LongJob> m_job;
};

} // namespace

std::shared_ptr<LongJob> LongJob::create()
{
    return std::shared_ptr<LongJob>(new LongJob);
}

void LongJob::start(Work work, QThreadPool* pool)
{
    std::shared_ptr<LongJob> self = shared_from_this();
    {
        Registry& r = registry();
        const std::lock_guard lock(r.lock);
        r.running.insert(self);
    }
    (pool ? *pool : Queues::longJobs()).start([self, work = std::move(work)]() mutable {
        const Withdrawal withdrawal(self);
        try {
            work(*self);
        } catch (const std::exception& error) {
            qWarning("A background job failed: %s", error.what());
        } catch (...) {
            qWarning("A background job failed.");
        }
        // What the work captured goes before the job is withdrawn, so the quit never finds
        // a finished job still holding it.
        work = nullptr;
    });
}

void LongJob::cancelAllAndWait()
{
    Registry& r = registry();
    std::unique_lock lock(r.lock);
    for (const std::shared_ptr<LongJob>& job : r.running)
        job->cancel();
    r.ended.wait(lock, [&r] { return r.running.empty(); });
}

int LongJob::runningCount()
{
    Registry& r = registry();
    const std::lock_guard lock(r.lock);
    return int(r.running.size());
}
