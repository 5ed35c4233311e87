#include "Queues.h"

#include <QCoreApplication>

namespace Queues {

namespace {

// Decoding is I/O and CPU heavy; a few threads keep the visible tiles coming without
// starving listings and walks of the machine.
constexpr int kThumbnailThreads = 3;

QThreadPool* makePool(int threads)
{
    // Whichever pool comes first arranges the shut-down; the routine only touches pools.
    static const bool routineAdded = [] {
        qAddPostRoutine(shutDown);
        return true;
    }();
    Q_UNUSED(routineAdded);
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    return pool;
}

std::function<void()>& longJobStopper()
{
    static std::function<void()> stop;
    return stop;
}

} // namespace

QThreadPool& listing()
{
    static QThreadPool* pool = makePool(qMax(2, QThread::idealThreadCount() / 2));
    return *pool;
}

QThreadPool& longJobs()
{
    static QThreadPool* pool = makePool(qMax(2, QThread::idealThreadCount()));
    return *pool;
}

QThreadPool& thumbnails()
{
    static QThreadPool* pool = makePool(kThumbnailThreads);
    return *pool;
}

QThreadPool& mayHang()
{
    // Not made by makePool: nothing in the shut-down may touch it.
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(16);
        return threads;
    }();
    return *pool;
}

void shutDown()
{
    listing().clear();
    thumbnails().clear();
    // Waiting long jobs are not dropped: each is registered and withdraws only by running,
    // which a cancelled job does at once.
    if (longJobStopper())
        longJobStopper()();
    listing().waitForDone();
    thumbnails().waitForDone();
    longJobs().waitForDone();
}

void setLongJobStopper(std::function<void()> stop)
{
    longJobStopper() = std::move(stop);
}

void onMain(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void onMain(const QPointer<QObject>& context, std::function<void()> work)
{
    // The guard is tested on the main thread only: a worker cannot tell a context that has
    // just gone from one that was never given.
    onMain([context, work = std::move(work)] {
        if (!context.isNull())
            work();
    });
}

} // namespace Queues
