/*
 * Keeps the progress figures of one copy or move and carries them from the worker to the main
 * thread. The worker calls publish or publishCompleted, which store the newest done bytes and
 * elapsed time under m_pendingLock and queue at most one delivery. deliver keeps deliveries at
 * least kMinPublishInterval apart through a single-shot timer. deliverNow turns the stored figures
 * into fraction, speed and bytes left. finish makes any queued delivery at once, then marks the
 * record finished.
 */
#include "FileOperation.h"

#include "Lang.h"
#include "platform/Queues.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// A duration in short units, the largest allowed unit first, units of value 0 left out:
// "1 min, 5 sec", "1 hr, 2 min". Hours and minutes above an hour, else minutes and seconds.
// Portuguese joins two units by its own list pattern: "1 min e 5 s".
QString shortDuration(double seconds)
{
    constexpr qint64 kHour = 3600;
    const bool english = Lang::isEnglish();
    const QString hourUnit = english ? QStringLiteral("hr") : QStringLiteral("h");
    const QString minuteUnit = QStringLiteral("min");
    const QString secondUnit = english ? QStringLiteral("sec") : QStringLiteral("s");

    const auto whole = static_cast<qint64>(std::floor(seconds));
    QStringList parts;
    // Exactly 3600 seconds stays in the other branch and reads "60 min". 3725 seconds gives 1 hour
    // and (125 / 60) = 2 minutes, "1 hr, 2 min", with the 5 seconds dropped.
    if (seconds > kHour) {
        const qint64 hours = whole / kHour;
        const qint64 minutes = (whole % kHour) / 60;
        if (hours > 0)
            parts << QStringLiteral("%1 %2").arg(hours).arg(hourUnit);
        if (minutes > 0)
            parts << QStringLiteral("%1 %2").arg(minutes).arg(minuteUnit);
    } else {
        const qint64 minutes = whole / 60;
        const qint64 secs = whole % 60;
        if (minutes > 0)
            parts << QStringLiteral("%1 %2").arg(minutes).arg(minuteUnit);
        if (secs > 0)
            parts << QStringLiteral("%1 %2").arg(secs).arg(secondUnit);
    }
    if (english)
        return parts.join(QStringLiteral(", "));
    return QLocale(QLocale::Portuguese, QLocale::Brazil).createSeparatedList(parts);
}

} // namespace

FileOperation::FileOperation(const QString& title, const QString& detail, int items,
                             qint64 totalBytes, QObject* parent)
    : QObject(parent)
    , m_title(title)
    , m_detail(detail)
    , m_totalBytes(std::max<qint64>(totalBytes, 1))
    , m_itemsLeft(items)
    , m_bytesLeft(totalBytes)
    , m_postponed(new QTimer(this))
    , m_self(this)
{
    // Speed is done bytes over the time since construction, so it is an average over the whole
    // run.
    m_clock.start();
    m_postponed->setSingleShot(true);
    connect(m_postponed, &QTimer::timeout, this, &FileOperation::deliver);
}

qint64 FileOperation::totalBytes() const
{
    QMutexLocker lock(&m_pendingLock);
    return m_totalBytes;
}

void FileOperation::setTotalBytes(qint64 totalBytes)
{
    QMutexLocker lock(&m_pendingLock);
    m_totalBytes = std::max<qint64>(totalBytes, 1);
}

void FileOperation::setFraction(double fraction)
{
    m_fraction = fraction;
    Q_EMIT fractionChanged();
}

void FileOperation::setBytesPerSecond(double speed)
{
    m_bytesPerSecond = speed;
    Q_EMIT bytesPerSecondChanged();
}

void FileOperation::setItemsLeft(int items)
{
    m_itemsLeft = items;
    Q_EMIT itemsLeftChanged();
}

void FileOperation::setBytesLeft(qint64 bytes)
{
    m_bytesLeft = bytes;
    Q_EMIT bytesLeftChanged();
}

void FileOperation::setFinished(bool finished)
{
    m_finished = finished;
    Q_EMIT finishedChanged();
}

QString FileOperation::remainingText() const
{
    if (m_bytesLeft == 0)
        return Lang::text(QStringLiteral("Finalizando…"));
    // Until a first delivery the speed is 0, which gives "Calculando…". Example: 10 000 000 bytes
    // left at 2 000 000 a second is 5 seconds, "5 sec". Under a second is raised to 1 so the
    // duration is never empty.
    if (m_bytesPerSecond > 1) {
        const double seconds = static_cast<double>(m_bytesLeft) / m_bytesPerSecond;
        return Lang::text(QStringLiteral("cerca de")) + QLatin1Char(' ')
            + shortDuration(std::max(seconds, 1.0));
    }
    return Lang::text(QStringLiteral("Calculando…"));
}

void FileOperation::publish()
{
    handOver(false);
}

void FileOperation::publishCompleted()
{
    handOver(true);
}

void FileOperation::handOver(bool complete)
{
    const qint64 done = doneBytes + currentBytes;
    // Floored at 1 ms so deliverNow's speed never divides by zero.
    const double elapsed = std::max(static_cast<double>(m_clock.nsecsElapsed()) / 1e9, 0.001);
    QMutexLocker lock(&m_pendingLock);
    m_pendingDone = done;
    m_pendingElapsed = elapsed;
    m_pendingComplete = complete;
    // A delivery already waiting reads these values when it runs, so only the newest figures are
    // shown.
    if (m_deliveryQueued)
        return;
    m_deliveryQueued = true;
    Queues::onMain(m_self, [this] { deliver(); });
}

void FileOperation::finish()
{
    m_postponed->stop();
    bool undelivered = false;
    {
        QMutexLocker lock(&m_pendingLock);
        // Only deliverNow clears the flag, so it is also set while the postponed timer waits;
        // finish then delivers that one too.
        undelivered = m_deliveryQueued;
    }
    // A worker that never published (a run of refused items) leaves the figures as they were.
    if (undelivered)
        deliverNow();
    setFinished(true);
}

void FileOperation::deliver()
{
    // Before the first delivery the timer is invalid and delivery is immediate. Example: 20 ms
    // after the last one, the timer is set for 30 ms.
    if (m_sinceDelivery.isValid() && m_sinceDelivery.elapsed() < kMinPublishInterval) {
        m_postponed->start(int(kMinPublishInterval - m_sinceDelivery.elapsed()));
        return;
    }
    deliverNow();
}

void FileOperation::deliverNow()
{
    qint64 done = 0;
    double elapsed = 0;
    qint64 total = 1;
    bool complete = false;
    {
        QMutexLocker lock(&m_pendingLock);
        done = m_pendingDone;
        elapsed = m_pendingElapsed;
        total = m_totalBytes;
        complete = m_pendingComplete;
        // Cleared under the lock, so the worker's next handOver queues a fresh delivery.
        m_deliveryQueued = false;
    }
    m_sinceDelivery.start();
    // Without completion, done is clamped: 150 done of 100 gives fraction 1.0 and 0 bytes left.
    setFraction(complete ? 1.0 : std::min(static_cast<double>(done) / static_cast<double>(total), 1.0));
    setBytesPerSecond(static_cast<double>(done) / elapsed);
    setBytesLeft(complete ? 0 : std::max<qint64>(total - done, 0));
}
