#pragma once

#include "platform/FolderWatch.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QString>

#include <atomic>

// Holds back the first add of a kernel's watch of one folder, after the kernel added it and
// before the watch takes it, until released: a watch as slow to come as one of a folder of a
// million entries, or of a volume that stopped answering. Main thread.
class HeldWatchAdd {
public:
    explicit HeldWatchAdd(const QString& folder)
    {
        FolderWatch::setAddHookForTesting([this, folder](const QString& added) {
            if (added != folder || m_held.exchange(true))
                return;
            m_reached.release();
            m_release.acquire();
        });
    }
    ~HeldWatchAdd()
    {
        release();
        FolderWatch::setAddHookForTesting(std::nullopt);
    }
    HeldWatchAdd(const HeldWatchAdd&) = delete;
    HeldWatchAdd& operator=(const HeldWatchAdd&) = delete;

    // Whether the add came to be held, within a few seconds.
    bool reached() { return m_reached.tryAcquire(1, 5000); }
    void release()
    {
        if (!m_released.exchange(true))
            m_release.release();
    }

    // The watches this process holds on its inotify descriptors, as the kernel reports them.
    static int kernelWatchCount()
    {
        int count = 0;
        const QDir fdinfo(QStringLiteral("/proc/self/fdinfo"));
        for (const QString& fd : fdinfo.entryList(QDir::Files)) {
            QFile info(fdinfo.filePath(fd));
            if (info.open(QIODevice::ReadOnly))
                count += int(info.readAll().count("inotify wd:"));
        }
        return count;
    }

private:
    std::atomic<bool> m_held = false;
    std::atomic<bool> m_released = false;
    QSemaphore m_reached;
    QSemaphore m_release;
};
