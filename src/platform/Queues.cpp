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

void onMain(const QPointer<QObject>& context, std::function<void()> work)
{
    const bool watched = !context.isNull();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [context, watched, work = std::move(work)] {
            if (watched && context.isNull())
                return;
            work();
        },
        Qt::QueuedConnection);
}

} // namespace Queues
