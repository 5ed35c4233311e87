#include "PathProbe.h"

#include "FileDescriptor.h"
#include "Paths.h"
#include "Queues.h"
#include "Volumes.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PathProbe {

namespace {

// The kernel's mount table, read again only after it changed: it reports a change as an
// exceptional condition on an open copy of the table, acknowledged by the poll itself.
class MountTable {
public:
    MountTable()
        : m_table(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC))
    {
        reread();
    }

    QString volumeOf(const QString& path)
    {
        pollfd changed{m_table.get(), POLLPRI, 0};
        if (m_table.valid() && ::poll(&changed, 1, 0) > 0)
            reread();
        QString holder = QStringLiteral("/");
        for (const QString& point : std::as_const(m_points)) {
            if (point.size() > holder.size() && Paths::isSameOrInside(path, point))
                holder = point;
        }
        return holder;
    }

private:
    void reread()
    {
        QByteArray text;
        if (m_table.valid() && ::lseek(m_table.get(), 0, SEEK_SET) == 0) {
            char buffer[16384];
            ssize_t length = 0;
            while ((length = ::read(m_table.get(), buffer, sizeof buffer)) > 0)
                text.append(buffer, length);
        }
        m_points = Volumes::mountPoints(text);
    }

    FileDescriptor m_table;
    QStringList m_points;
};

// Guards everything below and every read's state.
QMutex g_mutex;
// Mount points of the volumes with a read that has not come back.
QSet<QString> g_silent;

// The reads started without a caller waiting, by number: their volume, and when their patience
// ends. One of them outlasting it marks its volume as long as it runs.
struct Started {
    QString volume;
    QDeadlineTimer patience;
};
QHash<quint64, Started> g_started;
quint64 g_lastStarted = 0;

bool isSilent(const QString& volume)
{
    if (g_silent.contains(volume))
        return true;
    return std::any_of(g_started.cbegin(), g_started.cend(),
                       [&volume](const Started& read) { return read.volume == volume && read.patience.hasExpired(); });
}

MountTable& mountTable()
{
    static MountTable table;
    return table;
}

struct Pending {
    QWaitCondition finished;
    bool done = false;
    // This read outlasted its caller's patience and marked its volume.
    bool marked = false;
};

} // namespace

bool run(const QString& path, std::function<void()> read)
{
    QMutexLocker lock(&g_mutex);
    const QString volume = mountTable().volumeOf(path);
    if (isSilent(volume))
        return false;
    auto pending = std::make_shared<Pending>();
    Queues::mayHang().start([pending, volume, read = std::move(read)] {
        read();
        const QMutexLocker done(&g_mutex);
        pending->done = true;
        pending->finished.wakeAll();
        if (pending->marked)
            g_silent.remove(volume);
    });
    const QDeadlineTimer patience(kPatienceMs);
    while (!pending->done && pending->finished.wait(&g_mutex, patience)) {
    }
    if (pending->done)
        return true;
    pending->marked = true;
    g_silent.insert(volume);
    return false;
}

bool start(const QString& path, std::function<void()> read)
{
    const QMutexLocker lock(&g_mutex);
    const QString volume = mountTable().volumeOf(path);
    if (isSilent(volume))
        return false;
    const quint64 number = ++g_lastStarted;
    g_started.insert(number, {volume, QDeadlineTimer(kPatienceMs)});
    Queues::mayHang().start([number, read = std::move(read)] {
        read();
        const QMutexLocker done(&g_mutex);
        g_started.remove(number);
    });
    return true;
}

std::optional<Kind> kind(const QString& path)
{
    const QByteArray bytes = Paths::encoded(path);
    return answer<Kind>(path, [bytes] {
        struct stat info {};
        if (::stat(bytes.constData(), &info) != 0)
            return Kind::missing;
        return S_ISDIR(info.st_mode) ? Kind::folder : Kind::other;
    });
}

} // namespace PathProbe
