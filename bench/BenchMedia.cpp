// `pelmora-bench media DIR [MS]`: the longest event-loop stall while a file preview goes over
// every file of DIR in name order, as the arrow keys take the preview pane or the panel from one
// item to the next. Each file is left once its player has loaded or given up, so every step lets
// a loaded or a failed player go; with MS, each file is left after MS milliseconds instead, its
// player often still loading. The system's player is loaded first, as the program loads it at
// idle once its first window is up; what the first file still pays for starting it is its own
// figure. Run it with a display (QT_QPA_PLATFORM=xcb) to measure a real window.
#include "Bench.h"
#include "StallMeter.h"

#include "inspect/FilePreview.h"
#include "inspect/MediaPreview.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// A player that neither loads nor fails within this is left as it is, still loading.
constexpr int kSettleLimitMs = 8000;
// A person arrowing on looks at each item for a moment.
constexpr int kLookMs = 100;

void runFor(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool settled(const FilePreview& preview)
{
    return !preview.isReading() && (!preview.media() || preview.media()->state() != MediaPreview::State::loading);
}

int run(const QStringList& arguments)
{
    const QString folder = arguments.value(0);
    const int paceMs = arguments.value(1).toInt();
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "usage: pelmora-bench media DIR [MS] (a folder of movies and sounds)\n");
        return 2;
    }
    // The pane's preview: its column's width less the padding, 280 high.
    FilePreview preview(280);
    preview.resize(276, 280);
    preview.show();
    // What the warm-up costs the event loop at idle is its own figure.
    StallMeter meter;
    bool warm = false;
    MediaPreview::warmUp([&warm] { warm = true; });
    QElapsedTimer warming;
    warming.start();
    while (!warm && warming.elapsed() < kSettleLimitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const qint64 warmUpMs = warming.elapsed();
    runFor(500);
    const qint64 warmUpStallMs = meter.worstStallMs();

    qint64 firstMs = 0;
    qint64 worstMs = 0;
    QString worstName;
    int played = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString& name : names) {
        // Letting the previous file go is part of this step.
        meter.restart();
        preview.setUrl(Paths::child(folder, name));
        if (paceMs > 0) {
            runFor(paceMs);
        } else {
            QElapsedTimer waited;
            waited.start();
            while (!settled(preview) && waited.elapsed() < kSettleLimitMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            runFor(kLookMs);
        }
        if (preview.shown() == FilePreview::Shown::media)
            ++played;
        if (name == names.constFirst())
            firstMs = meter.worstStallMs();
        else if (meter.worstStallMs() > worstMs) {
            worstMs = meter.worstStallMs();
            worstName = name;
        }
    }
    meter.restart();
    preview.closePreview();
    runFor(kLookMs);
    if (meter.worstStallMs() > worstMs) {
        worstMs = meter.worstStallMs();
        worstName = QStringLiteral("(closing)");
    }
    std::printf("media files=%lld pace_ms=%d played=%d ms=%lld stall_max_ms=%lld worst_at=%s first_file_stall_ms=%lld warm_up_ms=%lld warm_up_stall_ms=%lld\n",
                static_cast<long long>(names.size()), paceMs, played, static_cast<long long>(timer.elapsed()),
                static_cast<long long>(worstMs), Paths::encoded(worstName).constData(), static_cast<long long>(firstMs), static_cast<long long>(warmUpMs),
                static_cast<long long>(warmUpStallMs));
    return 0;
}

const Bench::Registrar registrar("media", "DIR", run);

} // namespace
