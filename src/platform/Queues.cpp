#include "Queues.h"

#include <QCoreApplication>

namespace Queues {

namespace {

// Decoding is I/O and CPU heavy; a few threads keep the visible tiles coming without
// starving listings and walks of the machine.
constexpr int kThumbnailThreads = 3;

// Never destroyed: a pool's destructor joins it, at the exit, where a stuck read would hold
// the process.
QThreadPool* makePool(int threads)
{
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    return pool;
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

QThreadPool& longReads()
{
    // Room beyond the machine's cores: walks stuck on a volume that stopped answering keep
    // their threads for as long as it stays silent, and searches elsewhere must go on meanwhile.
    static QThreadPool* pool = makePool(3 * qMax(2, QThread::idealThreadCount()));
    return *pool;
}

QThreadPool& thumbnails()
{
    static QThreadPool* pool = makePool(kThumbnailThreads);
    return *pool;
}

QThreadPool& mayHang()
{
    static QThreadPool* pool = makePool(16);
    return *pool;
}

QThreadPool& computing()
{
    static QThreadPool* pool = makePool(qMax(2, QThread::idealThreadCount() / 2));
    return *pool;
}

bool finish(QDeadlineTimer deadline)
{
    QThreadPool* const mayNeverReturn[] = {&listing(), &longReads(), &thumbnails(), &mayHang()};
    for (QThreadPool* pool : mayNeverReturn)
        pool->clear();
    computing().clear();
    computing().waitForDone();
    bool idle = true;
    for (QThreadPool* pool : {&longJobs(), &listing(), &longReads(), &thumbnails(), &mayHang()})
        idle = pool->waitForDone(int(deadline.remainingTime())) && idle;
    return idle;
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
