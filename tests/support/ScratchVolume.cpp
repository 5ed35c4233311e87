/*
 * Mounts a tmpfs over its own temporary folder when running as root, with a size such as "1m"
 * passed as "size=1m", and detaches it lazily on destruction.
 */
#include "ScratchVolume.h"

#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

ScratchVolume::ScratchVolume(const QString& sizeOption)
{
    if (geteuid() != 0 || !m_dir.isValid())
        return;
    const QByteArray options = "size=" + sizeOption.toLatin1();
    m_mounted = mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

ScratchVolume::~ScratchVolume()
{
    if (m_mounted)
        umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}
