#include "Trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr int kStallTickMs = 10;
constexpr double kLongestLaunchMs = 60000;

// The clock starts before any other static object of the program is made, so start-up work
// done before main counts; only the loading of the libraries comes before it. (The kernel's
// start time of a process, in /proc, can be off by seconds in a virtual machine.)
const QElapsedTimer& processClock()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer;
}

// Milliseconds between the process's launch and its clock's start, when whoever launched it
// gave the wall-clock time of the launch in PELMORA_TRACE_START (nanoseconds since the epoch):
// the loading of the libraries then counts too.
double g_launchMs = 0;

__attribute__((constructor(101))) void startProcessClock()
{
    processClock();
    bool given = false;
    const double launchedNs = qgetenv("PELMORA_TRACE_START").toDouble(&given);
    if (!given)
        return;
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const double sinceLaunchMs = (double(now.tv_sec) * 1e9 + double(now.tv_nsec) - launchedNs) / 1e6;
    // A moment in the future or long past is not this launch's.
    if (sinceLaunchMs >= 0 && sinceLaunchMs < kLongestLaunchMs)
        g_launchMs = sinceLaunchMs;
}

QMutex g_mutex;
QList<Trace::Mark> g_marks;
double g_longestStall = 0;

} // namespace

namespace Trace {

bool enabled()
{
    static const bool on = !qEnvironmentVariableIsEmpty("PELMORA_TRACE");
    return on;
}

double sinceStart()
{
    return g_launchMs + double(processClock().nsecsElapsed()) / 1e6;
}

void mark(const char* stage)
{
    if (!enabled())
        return;
    const double ms = sinceStart();
    QMutexLocker lock(&g_mutex);
    g_marks.append({QByteArray(stage), ms});
    std::fprintf(stderr, "trace %s ms=%.1f\n", stage, ms);
}

QList<Mark> marks()
{
    QMutexLocker lock(&g_mutex);
    return g_marks;
}

double longestStallMs()
{
    QMutexLocker lock(&g_mutex);
    return g_longestStall;
}

void watchStalls()
{
    if (!enabled() || !QCoreApplication::instance())
        return;
    auto* ticks = new QTimer(QCoreApplication::instance());
    ticks->setTimerType(Qt::PreciseTimer);
    ticks->setInterval(kStallTickMs);
    // Counted from the loop's first tick: what runs before the loop starts (the first window
    // being built) keeps no shown window from answering.
    auto last = std::make_shared<double>(-1);
    auto worstEnd = std::make_shared<double>(0);
    QObject::connect(ticks, &QTimer::timeout, ticks, [last, worstEnd] {
        const double now = sinceStart();
        const double late = *last < 0 ? 0 : now - *last - kStallTickMs;
        *last = now;
        QMutexLocker lock(&g_mutex);
        if (late > g_longestStall) {
            g_longestStall = late;
            *worstEnd = now;
        }
    });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, ticks, [worstEnd] {
        std::fprintf(stderr, "stall max_ms=%.0f at_ms=%.0f\n", longestStallMs(), *worstEnd);
    });
    ticks->start();
}

} // namespace Trace
