#include "Bench.h"

#include "StallMeter.h"

#include "content/FolderView.h"
#include "model/TarrowState.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "platform/Queues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// How long a window may take to show the last change before it counts as never showing it.
constexpr int kMostLagMs = 5000;

// The CPU time of the calling thread alone.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// `burst DIR N`: a window shows DIR while another process creates N new files in it as fast
// as it can. Reports the listings the window read to their end, how many ran at once at most, the CPU time
// of the program from the burst's start until the window shows every file, and how long after
// the burst's end the window showed them all.
int burst(const QStringList& arguments)
{
    const int count = arguments.value(1).toInt();
    if (arguments.size() != 2 || count <= 0) {
        std::fprintf(stderr, "usage: pelmora-bench burst DIR N\n");
        return 2;
    }
    const QString folder = arguments.first();
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));

    TarrowState state(Place::folder(folder));
    Bench::waitForListing(state);
    const qsizetype before = state.items().size();

    std::atomic<int> listings{0};
    FolderListing::setListedHookForTesting([&listings](const QString&) { ++listings; });
    int mostAtOnce = 0;
    QTimer sampler;
    sampler.setInterval(1);
    QObject::connect(&sampler, &QTimer::timeout, [&mostAtOnce] {
        mostAtOnce = std::max(mostAtOnce, Queues::listing().activeThreadCount());
    });
    sampler.start();

    QProcess creator;
    creator.setWorkingDirectory(folder);
    creator.start(QStringLiteral("sh"), {QStringLiteral("-c"),
        QStringLiteral("seq -f 'burst %08g.txt' 1 %1 | xargs -d '\\n' touch").arg(count)});
    const double cpuAtStart = cpuSeconds();
    QElapsedTimer sinceEnd;
    QEventLoop loop;
    const auto check = [&] {
        if (sinceEnd.isValid() && state.items().size() == before + count)
            loop.quit();
    };
    QObject::connect(&creator, &QProcess::finished, &loop, [&] {
        sinceEnd.start();
        check();
    });
    QObject::connect(&state, &TarrowState::itemsChanged, &loop, check);
    loop.exec();
    const qint64 ms = sinceEnd.elapsed();
    const double cpu = cpuSeconds() - cpuAtStart;
    FolderListing::setListedHookForTesting(std::nullopt);
    std::printf("burst created=%d listings=%d most_at_once=%d cpu_ms=%lld view_complete_after_ms=%lld\n", count, listings.load(),
                mostAtOnce, static_cast<long long>(cpu * 1000), static_cast<long long>(ms));
    return 0;
}

const Bench::Registrar burstRegistrar("burst", "DIR N", burst);

// A window (its model and its details view) shows `folder` while another thread calls
// `change(i)` every `intervalMs` for `seconds`. Prints, under `name`: the CPU time of the main
// thread and of the whole program meanwhile, less that of the changing thread, which stands
// for another program and is printed apart; the window's longest stall, how many times it
// published its items and how many whole listings it read, and how long after the last change
// `upToDate(state, itemsBefore, count)` held (`count` changes made), -1 when it did not within
// a few seconds.
int watchWhileChanging(const char* name, const QString& folder, int seconds, int intervalMs,
                       const std::function<bool(int)>& change, const std::function<bool(const TarrowState&, qsizetype, int)>& upToDate)
{
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    TarrowState state(Place::folder(folder));
    FolderView view(&state);
    view.resize(890, 588);
    view.show();
    Bench::waitForListing(state);
    while (state.visibleItemsPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();

    const qsizetype itemsBefore = state.items().size();
    std::atomic<int> listings{0};
    FolderListing::setListedHookForTesting([&listings](const QString&) { ++listings; });
    int published = 0;
    QObject::connect(&state, &TarrowState::itemsChanged, [&published] { ++published; });
    StallMeter stalls;
    const double mainAtStart = threadCpuSeconds();
    const double cpuAtStart = cpuSeconds();

    const int count = seconds * 1000 / intervalMs;
    std::atomic<bool> failed{false};
    double changerCpu = 0;
    QEventLoop loop;
    QElapsedTimer sinceLast;
    bool changing = true;
    bool late = false;
    const auto check = [&] {
        if (!changing && upToDate(state, itemsBefore, count))
            loop.quit();
    };
    QTimer giveUp;
    giveUp.setSingleShot(true);
    giveUp.setInterval(kMostLagMs);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, [&] {
        late = true;
        loop.quit();
    });
    std::thread changer([&] {
        const double changerAtStart = threadCpuSeconds();
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < count && !failed; ++i) {
            next += std::chrono::milliseconds(intervalMs);
            std::this_thread::sleep_until(next);
            if (!change(i))
                failed = true;
        }
        changerCpu = threadCpuSeconds() - changerAtStart;
        QMetaObject::invokeMethod(&loop, [&] {
            sinceLast.start();
            changing = false;
            giveUp.start();
            check();
        });
    });
    QObject::connect(&state, &TarrowState::itemsChanged, &loop, check);
    QObject::connect(&state, &TarrowState::visibleItemsChanged, &loop, check);
    QObject::connect(&state, &TarrowState::loadingChanged, &loop, check);
    loop.exec();
    changer.join();
    const qint64 lagMs = late ? -1 : sinceLast.elapsed();
    const double mainCpu = threadCpuSeconds() - mainAtStart;
    const double cpu = cpuSeconds() - cpuAtStart - changerCpu;
    FolderListing::setListedHookForTesting(std::nullopt);
    std::printf("%s items=%lld changes=%d seconds=%d main_cpu_ms=%lld cpu_ms=%lld changer_cpu_ms=%lld stall_max_ms=%lld "
                "published=%d listings=%d up_to_date_after_ms=%lld\n",
                name, static_cast<long long>(state.items().size()), count, seconds,
                static_cast<long long>(mainCpu * 1000), static_cast<long long>(cpu * 1000),
                static_cast<long long>(changerCpu * 1000),
                static_cast<long long>(stalls.worstStallMs()), published, listings.load(),
                static_cast<long long>(lagMs));
    return failed ? 1 : 0;
}

const FileItem* itemNamed(const TarrowState& state, const QString& id)
{
    for (const FileItem& item : state.items()) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

// `churn DIR SECONDS`: a new file created in DIR every 0.1 s.
int churn(const QStringList& arguments)
{
    const int seconds = arguments.value(1).toInt();
    if (arguments.size() != 2 || seconds <= 0) {
        std::fprintf(stderr, "usage: pelmora-bench churn DIR SECONDS\n");
        return 2;
    }
    const QString folder = arguments.first();
    return watchWhileChanging("churn", folder, seconds, 100,
        [&folder](int i) {
            const QByteArray path = Paths::encoded(folder + QStringLiteral("/churn %1.txt").arg(i, 6, 10, QLatin1Char('0')));
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            return fd >= 0 && ::close(fd) == 0;
        },
        [](const TarrowState& state, qsizetype itemsBefore, int count) {
            return state.items().size() == itemsBefore + count && !state.loading();
        });
}

// `append DIR SECONDS`: one line appended to DIR/log.txt every 10 ms, the file opened and
// closed each time as a shell's `>>` does.
int append(const QStringList& arguments)
{
    const int seconds = arguments.value(1).toInt();
    if (arguments.size() != 2 || seconds <= 0) {
        std::fprintf(stderr, "usage: pelmora-bench append DIR SECONDS\n");
        return 2;
    }
    const QString log = arguments.first() + QStringLiteral("/log.txt");
    const QByteArray path = Paths::encoded(log);
    const QByteArray line = QByteArrayLiteral("one more line of the log\n");
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::close(fd) != 0)
        return 1;
    return watchWhileChanging("append", arguments.first(), seconds, 10,
        [&](int) {
            const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            const bool written = fd >= 0 && ::write(fd, line.constData(), size_t(line.size())) == line.size();
            return fd >= 0 && ::close(fd) == 0 && written;
        },
        [&](const TarrowState& state, qsizetype, int count) {
            const FileItem* item = itemNamed(state, log);
            return item && item->size == count * line.size() && !state.loading();
        });
}

// `hidden DIR SECONDS`: another program rewrites DIR/.hidden every 0.1 s in place, each time
// hiding the next of DIR's files "Relatório NNNNNN versão final.txt" and so showing the one the
// rewrite before hid.
int hidden(const QStringList& arguments)
{
    const int seconds = arguments.value(1).toInt();
    if (arguments.size() != 2 || seconds <= 0) {
        std::fprintf(stderr, "usage: pelmora-bench hidden DIR SECONDS\n");
        return 2;
    }
    const QString folder = arguments.first();
    const QByteArray list = Paths::encoded(folder + QStringLiteral("/.hidden"));
    const auto hiddenName = [](int i) {
        return QStringLiteral("Relatório %1 versão final.txt").arg(i % 1000 + 1, 6, 10, QLatin1Char('0'));
    };
    return watchWhileChanging("hidden", folder, seconds, 100,
        [&](int i) {
            const QByteArray line = hiddenName(i).toUtf8() + '\n';
            const int fd = ::open(list.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const bool written = fd >= 0 && ::write(fd, line.constData(), size_t(line.size())) == line.size();
            return fd >= 0 && ::close(fd) == 0 && written;
        },
        [&](const TarrowState& state, qsizetype itemsBefore, int count) {
            return state.items().size() == itemsBefore - 1 && !itemNamed(state, folder + u'/' + hiddenName(count - 1))
                && !state.loading();
        });
}

// `opened DIR`: a window opens DIR, whose entries the kernel holds (a folder of a million
// files, listed once before), then another program creates a file in it and appends to one of
// its files. Prints how long the main thread took to open the window's model, and how long
// after each change the window showed it (-1: not within a few seconds).
int opened(const QStringList& arguments)
{
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: pelmora-bench opened DIR\n");
        return 2;
    }
    const QString folder = arguments.first();
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QElapsedTimer opening;
    opening.start();
    TarrowState state(Place::folder(folder));
    const qint64 openMs = opening.elapsed();
    Bench::waitForListing(state);
    while (state.visibleItemsPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 listedMs = opening.elapsed();

    // The time from a change until the window shows what `shown` looks for.
    const auto showAfter = [&state](const std::function<bool()>& change, const std::function<bool()>& shown) -> qint64 {
        QElapsedTimer since;
        since.start();
        if (!change())
            return -1;
        QEventLoop loop;
        const auto check = [&] {
            if (shown())
                loop.quit();
        };
        QObject::connect(&state, &TarrowState::itemsChanged, &loop, check);
        QTimer::singleShot(kMostLagMs, &loop, &QEventLoop::quit);
        loop.exec();
        return shown() ? since.elapsed() : -1;
    };
    const QString created = folder + QStringLiteral("/opened new.txt");
    const qint64 newMs = showAfter(
        [&] {
            const int fd = ::open(Paths::encoded(created).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            return fd >= 0 && ::close(fd) == 0;
        },
        [&] { return itemNamed(state, created) != nullptr; });
    const QString appended = state.items().isEmpty() ? QString() : state.items().first().id;
    const QByteArray line = QByteArrayLiteral("one more line\n");
    const qint64 appendMs = showAfter(
        [&] {
            const int fd = ::open(Paths::encoded(appended).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            const bool written = fd >= 0 && ::write(fd, line.constData(), size_t(line.size())) == line.size();
            return fd >= 0 && ::close(fd) == 0 && written;
        },
        [&] {
            const FileItem* item = itemNamed(state, appended);
            return item && item->size >= line.size();
        });
    std::printf("opened items=%lld open_ms=%lld listed_ms=%lld new_file_shown_after_ms=%lld append_shown_after_ms=%lld\n",
                static_cast<long long>(state.items().size()), static_cast<long long>(openMs),
                static_cast<long long>(listedMs), static_cast<long long>(newMs), static_cast<long long>(appendMs));
    return newMs < 0 || appendMs < 0 ? 1 : 0;
}

const Bench::Registrar churnRegistrar("churn", "DIR SECONDS", churn);
const Bench::Registrar appendRegistrar("append", "DIR SECONDS", append);
const Bench::Registrar hiddenRegistrar("hidden", "DIR SECONDS", hidden);
const Bench::Registrar openedRegistrar("opened", "DIR", opened);
} // namespace
