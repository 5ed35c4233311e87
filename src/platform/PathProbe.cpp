/*
 * Waits a bounded time for a read of a user's path on the mayHang queue, turning a late read into
 * a stuck mark on its volume that the read itself clears when it finally ends. run shares a
 * Pending record between caller and worker under one mutex, start hands the read to an admission
 * without waiting, and kind is built on answer.
 */
#include "PathProbe.h"

#include "Paths.h"
#include "Queues.h"
#include "VolumeAdmission.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

#include <sys/stat.h>
#include <unistd.h>

namespace PathProbe {

namespace {

// Guards every read's state.
QMutex g_mutex;

struct Pending {
    QWaitCondition finished;
    bool done = false;
    // This read outlasted its caller's patience and marked its volume.
    bool marked = false;
};

// A caller that is itself an admitted read waits in slices, telling its own admission that it
// is waiting, not stuck.
constexpr int kWaitSliceMs = 50;

} // namespace

bool run(const QString& path, std::function<void()> read, int patienceMs)
{
    if (!VolumeAdmission::isAnswering(path))
        return false;
    const QString volume = VolumeAdmission::volumeOf(path);
    auto pending = std::make_shared<Pending>();
    QMutexLocker lock(&g_mutex);
    Queues::mayHang().start([pending, volume, read = std::move(read)] {
        read();
        const QMutexLocker done(&g_mutex);
        pending->done = true;
        pending->finished.wakeAll();
        if (pending->marked)
            VolumeAdmission::markAnswered(volume);
    });
    const QDeadlineTimer patience(patienceMs);
    while (!pending->done && !patience.hasExpired()) {
        pending->finished.wait(&g_mutex, QDeadlineTimer(qMin<qint64>(patience.remainingTime(), kWaitSliceMs)));
        VolumeAdmission::answeredOnThisThread();
    }
    if (pending->done)
        return true;
    // Set while the lock is still held, so a read that ends later sees it and clears the stuck
    // mark, while one that ended earlier was already seen as done.
    pending->marked = true;
    VolumeAdmission::markStuck(volume);
    return false;
}

bool start(const QString& path, std::function<void()> read)
{
    if (!VolumeAdmission::isAnswering(path))
        return false;
    Queues::mayHang().start([path, read = std::move(read)] {
        // The admission is held for the whole read, so a read that goes silent marks its volume
        // for the reads after it.
        const VolumeAdmission admission(path, &Queues::mayHang());
        read();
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
