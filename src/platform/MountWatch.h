#pragma once

#include "FileDescriptor.h"

#include <QObject>

class QSocketNotifier;

// Tells when the kernel's mount table changes (a drive plugged in or ejected, a share mounted),
// so that lists of volumes follow it without rereading the table at every change of a window.
// The kernel reports a change as an exceptional condition on an open /proc/self/mountinfo.
class MountWatch : public QObject {
    Q_OBJECT
public:
    // Main thread.
    static MountWatch& shared();

Q_SIGNALS:
    void changed();

private:
    MountWatch();

    FileDescriptor m_table;
    QSocketNotifier* m_notifier = nullptr;
};
