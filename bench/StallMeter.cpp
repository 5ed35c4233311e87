#include "StallMeter.h"

#include <QTimer>

#include <algorithm>

namespace {
// Short enough to see any stall a user would notice, long enough to cost the loop nothing.
constexpr int kTickMs = 5;
} // namespace

StallMeter::StallMeter(QObject* parent)
    : QObject(parent)
{
    m_ticks = new QTimer(this);
    m_ticks->setTimerType(Qt::PreciseTimer);
    m_ticks->setInterval(kTickMs);
    connect(m_ticks, &QTimer::timeout, this, &StallMeter::tick);
    restart();
}

void StallMeter::restart()
{
    m_worstLateMs = 0;
    m_busyMs = 0;
    m_sinceTick.start();
    m_ticks->start();
}

void StallMeter::tick()
{
    const qint64 late = std::max<qint64>(0, m_sinceTick.elapsed() - kTickMs);
    m_worstLateMs = std::max(m_worstLateMs, late);
    m_busyMs += late;
    m_sinceTick.start();
}
