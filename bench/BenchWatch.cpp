#include "Bench.h"

#include "model/TarrowState.h"
#include "platform/FolderListing.h"
#include "platform/Queues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
} // namespace
