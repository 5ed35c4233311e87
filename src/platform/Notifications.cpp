/*
 * Keeps one hub for the process, created on first use and never deleted; a post emits directly on
 * the hub's thread and is queued from any other.
 */
#include "Notifications.h"

#include <QCoreApplication>
#include <QThread>

Notifications& Notifications::shared()
{
    static Notifications* hub = new Notifications;
    return *hub;
}

Notifications::Notifications()
{
    // Created before the application exists, the hub stays on its creating thread.
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
}

void Notifications::postFilesChanged()
{
    if (QThread::currentThread() == thread())
        Q_EMIT filesChanged();
    else
        QMetaObject::invokeMethod(this, &Notifications::filesChanged, Qt::QueuedConnection);
}

void Notifications::postPinsChanged()
{
    if (QThread::currentThread() == thread())
        Q_EMIT pinsChanged();
    else
        QMetaObject::invokeMethod(this, &Notifications::pinsChanged, Qt::QueuedConnection);
}
