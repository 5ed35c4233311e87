/*
 * Schedules a one-shot timer owned by the context and returns a handle whose cancel stops it; the
 * timer deletes itself when it fires.
 */
#include "DelayedWork.h"

std::shared_ptr<DelayedWork> DelayedWork::schedule(int delayMs, QObject* context, std::function<void()> work)
{
    std::shared_ptr<DelayedWork> item(new DelayedWork);
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    item->m_timer = timer;
    std::weak_ptr<DelayedWork> weak = item;
    QObject::connect(timer, &QTimer::timeout, context, [weak, timer, work = std::move(work)] {
        timer->deleteLater();
        // If the handle is gone no one can cancel, so the work still runs.
        auto self = weak.lock();
        if (self) {
            if (self->m_cancelled)
                return;
            self->m_ran = true;
        }
        work();
    });
    timer->start(delayMs);
    return item;
}

DelayedWork::~DelayedWork() = default;

void DelayedWork::cancel()
{
    m_cancelled = true;
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
    }
}
