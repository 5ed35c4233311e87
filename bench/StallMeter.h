#pragma once

#include <QElapsedTimer>
#include <QObject>

class QTimer;

// Measures how long the main thread's event loop stops answering: a short repeating timer
// records how late each of its ticks comes. The worst lateness is the longest stall; the sum
// of them is the time the thread spent on other work in pieces longer than a tick.
class StallMeter : public QObject {
    Q_OBJECT
public:
    explicit StallMeter(QObject* parent = nullptr);

    // Starts afresh.
    void restart();
    // The longest a tick came late since the start, in milliseconds.
    qint64 worstStallMs() const { return m_worstLateMs; }
    // The time the loop was busy since the start, in milliseconds.
    qint64 busyMs() const { return m_busyMs; }

private:
    void tick();

    QTimer* m_ticks = nullptr;
    QElapsedTimer m_sinceTick;
    qint64 m_worstLateMs = 0;
    qint64 m_busyMs = 0;
};
