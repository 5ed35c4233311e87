#include "VolumeAdmission.h"

#include "FileDescriptor.h"
#include "Paths.h"
#include "Queues.h"
#include "Volumes.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace {

// The watch looks at the reads this often while any runs.
constexpr int kWatchIntervalMs = 100;

qint64 nowMs()
{
    return QDeadlineTimer::current().deadline();
}

// The kernel's mount table, read again only after it changed: it reports a change as an
// exceptional condition on an open copy of the table, acknowledged by the poll itself.
class MountTable {
public:
    MountTable()
        : m_table(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC))
    {
        reread();
    }

    const QStringList& points()
    {
        pollfd changed{m_table.get(), POLLPRI, 0};
        if (m_table.valid() && ::poll(&changed, 1, 0) > 0)
            reread();
        return m_points;
    }

private:
    void reread()
    {
        QByteArray text;
        if (m_table.valid() && ::lseek(m_table.get(), 0, SEEK_SET) == 0) {
            char buffer[16384];
            ssize_t length = 0;
            while ((length = ::read(m_table.get(), buffer, sizeof buffer)) > 0)
                text.append(buffer, length);
        }
        m_points = Volumes::mountPoints(text);
    }

    FileDescriptor m_table;
    QStringList m_points;
};

struct Waiter {
    QString volume;
    QPointer<QObject> context;
    std::function<void()> then;
};

// Never destroyed: the watch's thread waits on it until the process ends.
struct State {
    QMutex mutex;
    QWaitCondition readingsChanged;
    MountTable table;
    QList<VolumeAdmission::Reading*> readings;
    // Volumes with reads that have not come back, and how many.
    QHash<QString, int> stuck;
    QList<Waiter> waiters;
    bool watching = false;
};

State& state()
{
    static auto* shared = new State;
    return *shared;
}

thread_local VolumeAdmission::Reading* t_reading = nullptr;

QString volumeLocked(State& s, const QString& path)
{
    QString holder = QStringLiteral("/");
    for (const QString& point : s.table.points()) {
        if (point.size() > holder.size() && Paths::isSameOrInside(path, point))
            holder = point;
    }
    return holder;
}

void markStuckLocked(State& s, const QString& volume)
{
    ++s.stuck[volume];
}

// The waiters of a volume that answers again run on the main thread.
void markAnsweredLocked(State& s, const QString& volume)
{
    const auto count = s.stuck.find(volume);
    if (count == s.stuck.end() || --*count > 0)
        return;
    s.stuck.erase(count);
    for (qsizetype index = s.waiters.size() - 1; index >= 0; --index) {
        if (s.waiters.at(index).volume != volume)
            continue;
        Waiter waiter = s.waiters.takeAt(index);
        Queues::onMain(waiter.context, std::move(waiter.then));
    }
}

qint64 processorTimeNs(clockid_t clock)
{
    timespec time{};
    ::clock_gettime(clock, &time);
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

struct VolumeAdmission::Reading {
    QString volume;
    QThreadPool* pool = nullptr;
    clockid_t processorClock{};
    qint64 processorSeen = 0;
    // A sign of life since the watch last looked. The reading threads write it only when it is
    // clear, so that a sign per entry of a large folder costs no traffic between their caches.
    std::atomic<bool> sign{false};
    // When the watch last saw a sign of life, in the monotonic clock's milliseconds.
    qint64 lastSignMs = 0;
    // Work that waits on no volume runs.
    std::atomic<bool> aside{false};
    bool stuck = false;
};

namespace {

// The pool's thread given back while the read was stuck is taken again.
void unmarkStuckLocked(State& s, VolumeAdmission::Reading& reading)
{
    reading.stuck = false;
    if (reading.pool)
        reading.pool->reserveThread();
    markAnsweredLocked(s, reading.volume);
}

// Marks the reads that showed no sign of life for too long; runs on its own thread while any
// read runs, so that a pool full of stuck reads gets its threads back without anyone asking.
void watchReadings()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    for (;;) {
        if (s.readings.isEmpty())
            s.readingsChanged.wait(&s.mutex);
        else
            s.readingsChanged.wait(&s.mutex, QDeadlineTimer(kWatchIntervalMs));
        const qint64 now = nowMs();
        for (VolumeAdmission::Reading* reading : std::as_const(s.readings)) {
            const qint64 processor = processorTimeNs(reading->processorClock);
            if (processor != reading->processorSeen || reading->sign.exchange(false) || reading->aside.load()) {
                reading->processorSeen = processor;
                reading->lastSignMs = now;
                // A stuck read that goes on again is a volume that answers again: a slow one
                // that paused, rather than one gone silent.
                if (reading->stuck)
                    unmarkStuckLocked(s, *reading);
                continue;
            }
            if (reading->stuck || now - reading->lastSignMs < VolumeAdmission::kStuckMs)
                continue;
            reading->stuck = true;
            markStuckLocked(s, reading->volume);
            if (reading->pool)
                reading->pool->releaseThread();
        }
    }
}

} // namespace

VolumeAdmission::VolumeAdmission(const QString& path, QThreadPool* pool)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    QString volume = volumeLocked(s, path);
    if (s.stuck.contains(volume))
        return;
    auto* reading = new Reading;
    reading->volume = std::move(volume);
    reading->pool = pool;
    ::pthread_getcpuclockid(::pthread_self(), &reading->processorClock);
    reading->processorSeen = processorTimeNs(reading->processorClock);
    reading->lastSignMs = nowMs();
    s.readings.append(reading);
    m_reading = reading;
    t_reading = reading;
    if (!s.watching) {
        s.watching = true;
        std::thread(watchReadings).detach();
    }
    s.readingsChanged.wakeAll();
}

VolumeAdmission::~VolumeAdmission()
{
    if (!m_reading)
        return;
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.readings.removeOne(m_reading);
    if (t_reading == m_reading)
        t_reading = nullptr;
    if (m_reading->stuck)
        unmarkStuckLocked(s, *m_reading);
    delete m_reading;
}

namespace {
void signOfLife(VolumeAdmission::Reading* reading)
{
    if (reading && !reading->sign.load(std::memory_order_relaxed))
        reading->sign.store(true, std::memory_order_relaxed);
}
} // namespace

void VolumeAdmission::answered() const
{
    signOfLife(m_reading);
}

void VolumeAdmission::answeredOnThisThread()
{
    signOfLife(t_reading);
}

void VolumeAdmission::helpOnThisThread() const
{
    t_reading = m_reading;
}

void VolumeAdmission::asideOnThisThread(const std::function<void()>& work)
{
    VolumeAdmission::Reading* reading = t_reading;
    if (reading)
        reading->aside.store(true);
    work();
    if (reading) {
        reading->sign.store(true);
        reading->aside.store(false);
    }
}

bool VolumeAdmission::isAnswering(const QString& path)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return !s.stuck.contains(volumeLocked(s, path));
}

void VolumeAdmission::whenAnswering(const QString& path, QObject* context, std::function<void()> then)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // Waiters whose window has gone would otherwise pile up behind a volume that never answers.
    s.waiters.removeIf([](const Waiter& waiter) { return waiter.context.isNull(); });
    QString volume = volumeLocked(s, path);
    if (!s.stuck.contains(volume)) {
        Queues::onMain(QPointer<QObject>(context), std::move(then));
        return;
    }
    s.waiters.append(Waiter{std::move(volume), context, std::move(then)});
}

QString VolumeAdmission::volumeOf(const QString& path)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return volumeLocked(s, path);
}

QStringList VolumeAdmission::mountPointsIn(const QString& folder)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    QStringList names;
    for (const QString& point : s.table.points()) {
        if (point != folder && Paths::parent(point) == folder)
            names.append(Paths::fileName(point));
    }
    return names;
}

void VolumeAdmission::markStuck(const QString& volume)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    markStuckLocked(s, volume);
}

void VolumeAdmission::markAnswered(const QString& volume)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    markAnsweredLocked(s, volume);
}
