#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

// A cancellable piece of work run once on the main thread after a delay: the stand-in for a
// delayed main-queue work item. Cancelling keeps the object (callers may hold the cancelled
// item in their slot) and guarantees the work never runs.
class DelayedWork {
public:
    // Schedules `work` after `delayMs` while `context` still exists.
    static std::shared_ptr<DelayedWork> schedule(int delayMs, QObject* context, std::function<void()> work);

    ~DelayedWork();
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    bool hasRun() const { return m_ran; }

private:
    DelayedWork() = default;

    QPointer<QTimer> m_timer;
    bool m_cancelled = false;
    bool m_ran = false;
};
