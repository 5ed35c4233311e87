#include "Queues.h"

#include <QCoreApplication>

namespace Queues {

QThreadPool& listing()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(qMax(2, QThread::idealThreadCount() / 2));
        return p;
    }();
    return *pool;
}

QThreadPool& longJobs()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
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
