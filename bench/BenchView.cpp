#include "Bench.h"
#include "StallMeter.h"
#include "SyntheticItems.h"

#include "content/FolderView.h"
#include "content/VisibleItemsModel.h"
#include "model/TarrowState.h"
#include "model/ViewMode.h"
#include "model/VisibleItems.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The folder view's place on a window of the default size.
constexpr int kWidth = 1120 - 230;
constexpr int kHeight = 700 - 112;

bool createFile(const QString& path)
{
    const int descriptor = ::open(Paths::encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

void waitForVisibleItems(const TarrowState& state)
{
    while (state.loading() || state.visibleItemsPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// `view N MODE`: the rows' reset over N synthetic items (the filter and sort behind it) plus
// one full paint, and the longest the event loop stalled meanwhile.
int reset(int count, ViewMode mode, const QString& scratch)
{
    const QList<FileItem> items = SyntheticItems::make(count);
    TarrowState state(Place::folder(scratch + QStringLiteral("/nothing")));
    state.setViewMode(mode);
    FolderView view(&state);
    view.resize(kWidth, kHeight);
    view.show();
    waitForVisibleItems(state);
    QCoreApplication::processEvents();
    // The first collation of a run loads the locale's rules; a window has done that long
    // before it shows a big folder.
    VisibleItems::compute(SyntheticItems::make(10), {});

    StallMeter stalls;
    QElapsedTimer timer;
    timer.start();
    state.setItems(items);
    waitForVisibleItems(state);
    view.grab();
    const qint64 ms = timer.elapsed();
    // A stall that ends the run is only seen by the next tick.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("view items=%d mode=%s ms=%lld stall_ms=%lld\n", count, qPrintable(mode.rawValue()),
                static_cast<long long>(ms), static_cast<long long>(stalls.worstStallMs()));
    return 0;
}

// `view N change`: one file created in a shown folder of N files. The time from the creation
// until the view shows the new row, the main thread's busy time and its longest stall meanwhile.
int change(int count, const QString& scratch)
{
    const QString folder = scratch + QStringLiteral("/folder");
    if (::mkdir(Paths::encoded(folder).constData(), 0755) != 0)
        return 1;
    for (int i = 0; i < count; ++i) {
        if (!createFile(folder + QStringLiteral("/file %1.txt").arg(i)))
            return 1;
    }
    TarrowState state(Place::folder(folder));
    FolderView view(&state);
    view.resize(kWidth, kHeight);
    view.show();
    waitForVisibleItems(state);
    view.grab();
    auto* model = view.findChild<VisibleItemsModel*>();
    if (!model || model->rowCount() != count)
        return 1;

    QEventLoop shown;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &shown, &QEventLoop::quit);
    QObject::connect(model, &QAbstractItemModel::modelReset, &shown, &QEventLoop::quit);
    StallMeter stalls;
    QElapsedTimer timer;
    timer.start();
    if (!createFile(folder + QStringLiteral("/file new.txt")))
        return 1;
    shown.exec();
    // The rows are published; the view shows them at its next paint.
    QCoreApplication::processEvents();
    const qint64 ms = timer.elapsed();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("view change items=%d rows=%d event_to_view_ms=%lld gui_ms=%lld stall_ms=%lld\n", count, model->rowCount(),
                static_cast<long long>(ms), static_cast<long long>(stalls.busyMs()),
                static_cast<long long>(stalls.worstStallMs()));
    return model->rowCount() == count + 1 ? 0 : 1;
}

int run(const QStringList& arguments)
{
    const int count = arguments.value(0).toInt();
    const bool changeCase = arguments.value(1) == QLatin1String("change");
    const std::optional<ViewMode> mode = ViewMode::fromRawValue(arguments.value(1));
    if (count <= 0 || (!mode && !changeCase)) {
        std::fprintf(stderr, "usage: pelmora-bench view N MODE (details, list, mediumIcons, largeIcons, extraLargeIcons)\n"
                             "       pelmora-bench view N change\n");
        return 2;
    }
    // The view mode is a saved setting: keep the user's own settings out of the run.
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.path()));
    return changeCase ? change(count, scratch.path()) : reset(count, *mode, scratch.path());
}

const Bench::Registrar registrar("view", "N MODE|change", run);
} // namespace
