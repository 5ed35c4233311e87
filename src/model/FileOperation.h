#pragma once

#include "platform/LongJob.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>

class QTimer;

// The observable record of one running copy or move. The engine creates it on the main
// thread and feeds it from its worker; the progress panel shows its figures and may cancel
// it. It owns no files and does no work itself: its job does.
//
// Threads: the published fields are written and read on the main thread only; `doneBytes`
// and `currentBytes` belong to the worker; the job's cancel flag is the one value both touch.
class FileOperation : public QObject {
    Q_OBJECT
public:
    FileOperation(const QString& title, const QString& detail, int items, qint64 totalBytes,
                  QObject* parent = nullptr);

    // --- constants ------------------------------------------------------------------------
    const QUuid& id() const { return m_id; }
    const QString& title() const { return m_title; }
    const QString& detail() const { return m_detail; }
    // The divisor of `fraction`: the total given, but at least 1.
    qint64 totalBytes() const;
    const QDateTime& started() const { return m_started; }

    // --- published fields (main thread) ------------------------------------------------------
    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    double bytesPerSecond() const { return m_bytesPerSecond; }
    void setBytesPerSecond(double speed);
    int itemsLeft() const { return m_itemsLeft; }
    void setItemsLeft(int items);
    // Negative while the total is not known yet.
    qint64 bytesLeft() const { return m_bytesLeft; }
    void setBytesLeft(qint64 bytes);
    bool finished() const { return m_finished; }
    void setFinished(bool finished);
    // The end of the run: the newest figures the worker handed over are published at once,
    // however soon after the ones before, and then `finished` is set. Call it once the worker
    // has stopped publishing.
    void finish();

    // The panel's estimate line, made anew at each read (the language may have changed).
    QString remainingText() const;

    // The background job doing the work; the panel's cancel button cancels it.
    LongJob& job() const { return *m_job; }
    void cancel() { m_job->cancel(); }
    bool isCancelled() const { return m_job->isCancelled(); }

    // --- worker side ------------------------------------------------------------------------
    qint64 doneBytes = 0;
    qint64 currentBytes = 0;

    // The total, for a record made before it was known (a negative total): summing a tree
    // is the worker's first step, never the main thread's.
    void setTotalBytes(qint64 totalBytes);

    // Hands the figures of doneBytes + currentBytes to the main thread. Called on the worker
    // as often as it likes: at most one delivery is queued at a time and deliveries are at
    // least kMinPublishInterval apart, yet the newest figures always arrive.
    void publish();
    // The run has gone through all its items: hands over figures that read complete (fraction
    // 1, no bytes left) beside the speed of what was done. The count at the start and the copy
    // weigh some sources differently (empty files, links, a file that shrank or grew while it
    // was copied), so only the end can say that nothing is left. After the last publish.
    void publishCompleted();

Q_SIGNALS:
    void fractionChanged();
    void bytesPerSecondChanged();
    void itemsLeftChanged();
    void bytesLeftChanged();
    void finishedChanged();

private:
    // The worker's part of publish and publishCompleted.
    void handOver(bool complete);
    // Publishes the newest figures, or postpones itself to keep deliveries apart.
    void deliver();
    void deliverNow();

    // About 20 updates a second keep the panel lively without flooding the main thread.
    static constexpr qint64 kMinPublishInterval = 50; // ms

    const std::shared_ptr<LongJob> m_job = LongJob::create();
    const QUuid m_id = QUuid::createUuid();
    const QString m_title;
    const QString m_detail;
    qint64 m_totalBytes; // guarded by m_pendingLock
    const QDateTime m_started = QDateTime::currentDateTime();
    QElapsedTimer m_clock;

    double m_fraction = 0;
    double m_bytesPerSecond = 0;
    int m_itemsLeft;
    qint64 m_bytesLeft;
    bool m_finished = false;

    // Hand-over from the worker: the newest figures and whether a delivery is queued.
    mutable QMutex m_pendingLock;
    qint64 m_pendingDone = 0;
    double m_pendingElapsed = 0;
    bool m_pendingComplete = false;
    bool m_deliveryQueued = false;
    QElapsedTimer m_sinceDelivery;
    // A delivery put off to keep deliveries apart; `finish` makes it at once instead.
    QTimer* m_postponed;
    QPointer<QObject> m_self;
};
