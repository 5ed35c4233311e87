/*
 * Binds source onto target with mount(2) when the process runs as root, and lazily detaches it on
 * destruction only when that mount succeeded.
 */
#include "BindMount.h"

#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

BindMount::BindMount(const QString& source, const QString& target)
    : m_target(target)
{
    if (geteuid() != 0)
        return;
    m_mounted = mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(), nullptr,
                      MS_BIND, nullptr) == 0;
}

BindMount::~BindMount()
{
    if (m_mounted)
        umount2(QFile::encodeName(m_target).constData(), MNT_DETACH);
}
