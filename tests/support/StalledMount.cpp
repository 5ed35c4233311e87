/*
 * Mounts a FUSE file system whose requests stall, by running a helper daemon with the mount point
 * and hold time, then takes it down again. The constructor checks /dev/fuse and the temporary
 * folder, starts the daemon, and counts the mount as made only once the daemon has written output
 * and the point shows in the kernel's mount table; any failure leaves a reason instead. The
 * daemon's standard output carries the "held <operation>" lines that waitForHeld reads, and
 * closing its standard input is how release ends it.
 */
#include "StalledMount.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

namespace {
// Read from the kernel's table, never from the mount point, which would never answer.
bool inMountTable(const QString& point)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // Spaces on both sides match only a whole mount-point field, so a mounted path that merely
    // starts with this one does not count.
    const QByteArray needle = ' ' + QFile::encodeName(point) + ' ';
    return table.readAll().contains(needle);
}
} // namespace

StalledMount::StalledMount(int holdMs, AfterHold after)
{
#ifndef PELMORA_STALLEDFS
    Q_UNUSED(holdMs);
    Q_UNUSED(after);
    m_reason = QStringLiteral("built without the FUSE library (libfuse3-dev)");
#else
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_reason = QStringLiteral("/dev/fuse is missing or not usable");
        return;
    }
    if (!m_dir.isValid() || !QDir().mkpath(path())) {
        m_reason = QStringLiteral("no folder for the mount point");
        return;
    }
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{path(), QString::number(holdMs)};
    if (after == AfterHold::fail)
        arguments << QStringLiteral("pelmora-stalled") << QStringLiteral("fail");
    m_daemon.start(QStringLiteral(PELMORA_STALLEDFS), arguments);
    // The daemon's first output is taken as its sign of being ready and the table check confirms
    // the mount; a daemon that fails either is killed here, so release finds it not running.
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10'000) || !inMountTable(path())) {
        m_reason = QStringLiteral("the FUSE file system could not be mounted (no right to mount?)");
        m_daemon.kill();
        m_daemon.waitForFinished();
        return;
    }
    m_mounted = true;
#endif
}

StalledMount::~StalledMount()
{
    release();
}

void StalledMount::release()
{
    // A daemon that never started or has already ended leaves nothing to do, so release followed
    // by the destructor acts only once.
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    // The end of its input lets every waiting request fail, and the daemon unmounts and ends.
    m_daemon.closeWriteChannel();
    if (!m_daemon.waitForFinished(10'000)) {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    // Whatever happened to the daemon, the folder is not removed while something is mounted on it.
    if (inMountTable(path()))
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

bool StalledMount::waitForHeld(const QByteArray& operation, int ms)
{
    const QByteArray line = "held " + operation;
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        while (m_daemon.canReadLine()) {
            const QByteArray held = m_daemon.readLine().trimmed();
            if (held == line || (operation.isEmpty() && held.startsWith("held ")))
                return true;
        }
        // Never less than 1 ms: remainingTime() gives 0 as the deadline passes, or -1 for a timer
        // that never expires, and -1 here would wait without end.
        m_daemon.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
    }
    return false;
}

QString StalledMount::path() const
{
    return m_dir.path() + QStringLiteral("/stalled");
}
