/*
 * Holds the mode in a relaxed atomic and, when a service is called on the main thread, either
 * stops the process or warns once for each service name.
 */
#include "OffMainThread.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace OffMainThread {

namespace {
std::atomic<Mode> g_mode{Mode::warn};

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Before the application exists no thread counts as main, so check does nothing then.
    return app && QThread::currentThread() == app->thread();
}
} // namespace

void setMode(Mode mode)
{
    g_mode.store(mode, std::memory_order_relaxed);
}

void check(const char* service)
{
    const Mode mode = g_mode.load(std::memory_order_relaxed);
    if (mode == Mode::allow || !onMainThread())
        return;
    if (mode == Mode::fail)
        qFatal("%s was called on the main thread; it may wait on a device: run it in a job", service);
    // Only the main thread gets here.
    static QSet<QByteArray> told;
    // Keyed by the service text, so each distinct name warns just once.
    if (told.contains(service))
        return;
    told.insert(service);
    std::fprintf(stderr, "pelmora: %s was called on the main thread; it may wait on a device\n", service);
}

} // namespace OffMainThread
