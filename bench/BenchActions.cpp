// `pelmora-bench silent STALLEDFS HOLD_MS`: the longest event-loop stall of a window while each
// file action waits on a volume that does not answer for HOLD_MS (the tests' FUSE file system
// STALLEDFS, which then fails every request); `pelmora-bench trash N`: the same while N files go
// to the Trash and while that is undone.
#include "Bench.h"
#include "StallMeter.h"

#include "model/FileOps.h"
#include "model/TarrowState.h"
#include "model/TarrowUndo.h"
#include "platform/LongJob.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the event loop until `ended` holds and no job runs, or `ms` have passed.
void runUntil(const std::function<bool()>& ended, int ms)
{
    // The deadline counts from this call, so with HOLD_MS 3000 the silent command waits at most
    // 13000 ms. Both conditions are needed because an action's callback can fire while a LongJob
    // it started is still running, and quitting then would leave that job out of the timing.
    const QDeadlineTimer deadline(ms);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if ((ended() && LongJob::runningCount() == 0) || deadline.hasExpired())
            loop.quit();
    });
    // `ended` is a plain flag set from callbacks, so it is polled. The 5 ms period bounds how late
    // the loop notices it.
    poll.start(5);
    loop.exec();
}

// One mount of the silent file system, gone with the object.
class SilentVolume {
public:
    SilentVolume(const QString& program, int holdMs)
    {
        // m_dir is declared first, so the temporary directory already exists when the mount point
        // is made inside it.
        m_point = Paths::child(m_dir.path(), u"silent"_s);
        QDir().mkpath(m_point);
        m_daemon.start(program, {m_point, QString::number(holdMs), u"pelmora-stalled"_s, u"fail"_s});
        // The daemon's first output is taken as the sign that the mount is up. A daemon that fails
        // to start or stays quiet for 10 s leaves mounted() false, and silent() then exits with
        // code 1.
        m_mounted = m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10'000);
    }
    ~SilentVolume()
    {
        // The destructor body runs before m_dir is destroyed, so the mount is detached before the
        // temporary directory is removed. MNT_DETACH detaches at once even while requests on the
        // volume are pending.
        m_daemon.closeWriteChannel();
        if (!m_daemon.waitForFinished(10'000))
            m_daemon.kill();
        ::umount2(QFile::encodeName(m_point).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_point; }

private:
    QTemporaryDir m_dir;
    QString m_point;
    QProcess m_daemon;
    bool m_mounted = false;
};

// The item is built from the path string alone, so making it does not touch the stalled volume
// before the timed call.
FileItem fileOn(const QString& path)
{
    return FileItem{path, Paths::fileName(path), false, 0, FileItem::distantPast(), QString()};
}

int silent(const QStringList& arguments)
{
    const QString program = arguments.value(0);
    const int holdMs = arguments.value(1).toInt();
    if (program.isEmpty() || holdMs <= 0) {
        std::fprintf(stderr, "usage: pelmora-bench silent STALLEDFS HOLD_MS\n");
        return 2;
    }
    // The config and data homes point at a throwaway directory, so the Trash and any settings
    // written during the run stay out of the user's own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QStringList actions{u"new-folder"_s, u"new-text"_s, u"trash"_s, u"rename"_s, u"rename-many"_s,
                              u"compress"_s, u"open"_s, u"undo"_s};
    for (const QString& action : actions) {
        // Each action gets a fresh mount, so a request still hanging from one action cannot delay
        // the next.
        SilentVolume volume(program, holdMs);
        if (!volume.mounted()) {
            std::fprintf(stderr, "the silent file system could not be mounted\n");
            return 1;
        }
        const QString a = Paths::child(volume.path(), u"a.txt"_s);
        const QString b = Paths::child(volume.path(), u"b.txt"_s);
        TarrowState state{Place::folder(volume.path())};
        bool ended = false;
        // Either a posted message or the action's completion callback ends the wait. `end` takes
        // any arguments, so the one lambda fits each callback's signature.
        QObject::connect(&state, &TarrowState::messageChanged, &state, [&ended] { ended = true; });
        const auto end = [&ended](const auto&...) { ended = true; };
        StallMeter meter;
        QElapsedTimer timer;
        timer.start();
        if (action == u"new-folder") {
            state.newFolder();
        } else if (action == u"new-text") {
            state.newTextFile();
        } else if (action == u"trash") {
            FileOps::trash({a}, end);
        } else if (action == u"rename") {
            state.setRenaming(fileOn(a));
            state.finishRename(fileOn(a), u"novo.txt"_s);
        } else if (action == u"rename-many") {
            state.inPlaceRename().start({fileOn(a), fileOn(b)});
            state.finishRename(fileOn(a), u"Foto"_s);
        } else if (action == u"compress") {
            FileOps::zip({a}, volume.path(), end);
        } else if (action == u"open") {
            // Opening has no completion callback here, so it counts as ended at once, and runUntil
            // waits only for any LongJob it started.
            Workspace::open(a);
            ended = true;
        } else {
            // A rename is recorded first so that undo has an entry whose paths lie on the silent
            // volume.
            TarrowUndo::record(UndoAction::rename(a, b));
            TarrowUndo::undo(end);
        }
        // returned_ms is how long the call itself held the caller. ms adds the wait for the end,
        // and ended=0 means the deadline passed first.
        const qint64 returnedMs = timer.elapsed();
        runUntil([&ended] { return ended; }, holdMs + 10'000);
        std::printf("silent action=%s hold_ms=%d returned_ms=%lld ms=%lld stall_max_ms=%lld ended=%d\n",
                    qPrintable(action), holdMs, static_cast<long long>(returnedMs), static_cast<long long>(timer.elapsed()),
                    static_cast<long long>(meter.worstStallMs()), ended ? 1 : 0);
    }
    return 0;
}

int trash(const QStringList& arguments)
{
    const int count = arguments.value(0).toInt();
    if (count <= 0) {
        std::fprintf(stderr, "usage: pelmora-bench trash N\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QTemporaryDir folder;
    QStringList paths;
    for (int n = 0; n < count; ++n) {
        // Names are zero-padded to six digits, so n=42 gives arquivo 000042.txt, and the names
        // sort in creation order.
        const QString path = Paths::child(folder.path(), u"arquivo %1.txt"_s.arg(n, 6, 10, QLatin1Char('0')));
        // O_EXCL makes creation fail on an existing name. Any failure to create or close a file
        // ends the run with exit code 1.
        const int fd = ::open(Paths::encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::close(fd) != 0)
            return 1;
        paths << path;
    }
    StallMeter meter;
    QElapsedTimer timer;
    timer.start();
    bool trashed = false;
    FileOps::trash(paths, [&trashed](const QStringList&) { trashed = true; });
    runUntil([&trashed] { return trashed; }, 600'000);
    const qint64 trashMs = timer.elapsed();
    const qint64 trashStall = meter.worstStallMs();

    // Both clocks restart so that the undo figures leave out the trash step.
    meter.restart();
    timer.restart();
    bool undone = false;
    TarrowUndo::undo([&undone](const std::optional<QString>&) { undone = true; });
    runUntil([&undone] { return undone; }, 600'000);
    // restored reports whether the last created file exists again after the undo.
    const bool back = QFile::exists(paths.constLast());
    std::printf("trash n=%d trash_ms=%lld trash_stall_max_ms=%lld undo_ms=%lld undo_stall_max_ms=%lld restored=%d\n", count,
                static_cast<long long>(trashMs), static_cast<long long>(trashStall), static_cast<long long>(timer.elapsed()),
                static_cast<long long>(meter.worstStallMs()), back ? 1 : 0);
    return 0;
}

const Bench::Registrar silentRegistrar("silent", "STALLEDFS HOLD_MS", silent);
const Bench::Registrar trashRegistrar("trash", "N", trash);

} // namespace
