#include "Bench.h"
#include "SyntheticItems.h"

#include "model/TarrowState.h"
#include "model/VisibleItems.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

void Bench::waitForListing(TarrowState& state)
{
    if (!state.loading())
        return;
    QEventLoop loop;
    QObject::connect(&state, &TarrowState::loadingChanged, &loop, [&] {
        if (!state.loading())
            loop.quit();
    });
    loop.exec();
}

namespace {
// `list DIR`: the listing job a window runs, from the model's load to its published items.
int list(const QStringList& arguments)
{
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: pelmora-bench list DIR\n");
        return 2;
    }
    // Settings (hidden files shown or not) stay the user's own business.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    {
        // A running program has read the MIME database long before it lists a big folder.
        TarrowState warmUp(Place::folder(settings.path()));
        Bench::waitForListing(warmUp);
    }
    QElapsedTimer timer;
    timer.start();
    TarrowState state(Place::folder(arguments.first()));
    Bench::waitForListing(state);
    const qint64 ms = timer.elapsed();
    std::printf("list items=%lld ms=%lld rss_kb=%ld\n", static_cast<long long>(state.items().size()),
                static_cast<long long>(ms), Bench::residentKb());
    return state.message() ? 1 : 0;
}

// `visible N`: one filter + sort + folders-first pass over N synthetic items.
int visible(const QStringList& arguments)
{
    const int count = arguments.value(0).toInt();
    if (count <= 0) {
        std::fprintf(stderr, "usage: pelmora-bench visible N\n");
        return 2;
    }
    // The first collation of a run loads the locale's rules.
    VisibleItems::compute(SyntheticItems::make(10), {});
    const QList<FileItem> items = SyntheticItems::make(count);
    // Matches every synthetic name, so the filter runs and the sort sees all items.
    const VisibleItems::Recipe recipe{QStringLiteral("a"), {SortComparator{}}};
    QElapsedTimer timer;
    timer.start();
    const qsizetype shown = VisibleItems::compute(items, recipe).size();
    const qint64 ms = timer.elapsed();
    std::printf("visible items=%lld ms=%lld\n", static_cast<long long>(shown), static_cast<long long>(ms));
    return 0;
}

const Bench::Registrar listRegistrar("list", "DIR", list);
const Bench::Registrar visibleRegistrar("visible", "N", visible);
} // namespace
