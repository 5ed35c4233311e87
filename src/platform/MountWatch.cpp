#include "MountWatch.h"

#include <QSocketNotifier>

#include <fcntl.h>

MountWatch& MountWatch::shared()
{
    static MountWatch* watch = new MountWatch;
    return *watch;
}

MountWatch::MountWatch()
    : m_table(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC))
{
    if (!m_table.valid())
        return;
    // Polling the table acknowledges the change it reports, so nothing needs to be read here.
    m_notifier = new QSocketNotifier(m_table.get(), QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MountWatch::changed);
}
