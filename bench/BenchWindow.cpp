#include "Bench.h"
#include "SyntheticItems.h"

#include "app/TarrowRoot.h"
#include "model/TarrowState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Until every change has reached every view, a large visible list sorted off the window's
// thread included, and the window has been painted once.
qint64 settledMs(const TarrowState& state, QWidget& window, QElapsedTimer& timer)
{
    QCoreApplication::processEvents();
    while (state.visibleItemsPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    window.grab();
    return timer.elapsed();
}

int run(const QStringList& arguments)
{
    const int count = arguments.value(0).toInt();
    if (count <= 0) {
        std::fprintf(stderr, "usage: pelmora-bench window N\n");
        return 2;
    }
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    const QList<FileItem> items = SyntheticItems::make(count);
    TarrowState state(Place::folder(settings.path() + u"/nothing"_s));
    TarrowRoot root(&state);
    root.resize(1120, 700);
    root.show();
    QCoreApplication::processEvents();
    state.setItems(items);
    state.setLoading(false);
    QCoreApplication::processEvents();
    root.grab();

    // A whole window over a big folder: everything that follows the selection and the filter
    // (views, bars, counts) included. Best of three rounds.
    qint64 selectAll = std::numeric_limits<qint64>::max();
    qint64 filter = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 3; ++round) {
        state.setSelection({});
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        state.selectAll();
        selectAll = qMin(selectAll, settledMs(state, root, timer));

        timer.restart();
        state.setSearch(u"1"_s);
        settledMs(state, root, timer);
        state.setSearch(u"12"_s);
        settledMs(state, root, timer);
        state.setSearch(QString());
        filter = qMin(filter, settledMs(state, root, timer));
    }
    std::printf("window items=%d select_all_ms=%lld filter_ms=%lld\n", count, static_cast<long long>(selectAll),
                static_cast<long long>(filter));
    return 0;
}

const Bench::Registrar registrar("window", "N", run);
} // namespace
