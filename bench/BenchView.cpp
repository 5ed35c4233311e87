#include "Bench.h"
#include "SyntheticItems.h"

#include "content/FolderView.h"
#include "model/TarrowState.h"
#include "model/ViewMode.h"
#include "model/VisibleItems.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
int run(const QStringList& arguments)
{
    const int count = arguments.value(0).toInt();
    const std::optional<ViewMode> mode = ViewMode::fromRawValue(arguments.value(1));
    if (count <= 0 || !mode) {
        std::fprintf(stderr, "usage: pelmora-bench view N MODE (details, list, mediumIcons, largeIcons, extraLargeIcons)\n");
        return 2;
    }
    // The view mode is a saved setting: keep the user's own settings out of the run.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    const QList<FileItem> items = SyntheticItems::make(count);
    const QString missingFolder = settings.path() + QStringLiteral("/nothing");
    TarrowState state(Place::folder(missingFolder));
    state.setViewMode(*mode);
    FolderView view(&state);
    view.resize(1120 - 230, 700 - 112);
    view.show();
    QCoreApplication::processEvents();

    // The model reset (filter, sort, folders first, the view's rows) plus one full paint.
    {
        // The first collation of a run loads the locale's rules; a window has done that long
        // before it shows a big folder.
        VisibleItems::compute(items, {});
    }
    QElapsedTimer timer;
    timer.start();
    state.setItems(items);
    state.setLoading(false);
    // A large folder's visible list is made on the listing pool.
    while (state.visibleItemsPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    view.grab();
    const qint64 ms = timer.elapsed();
    std::printf("view items=%d mode=%s ms=%lld\n", count, qPrintable(mode->rawValue()), static_cast<long long>(ms));
    return 0;
}

const Bench::Registrar registrar("view", "N MODE", run);
} // namespace
