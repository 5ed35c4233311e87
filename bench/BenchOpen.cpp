#include "Bench.h"

#include "app/BrowserWindow.h"
#include "app/TarrowWindows.h"
#include "model/TarrowState.h"
#include "platform/Trace.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
// The window counts as painted once it has not repainted for this long after its listing.
constexpr double kQuietMs = 300;

// `open DIR`: one window opened on DIR as the application opens it, from the process's start
// until its picture stops changing, stage by stage.
int run(const QStringList& arguments)
{
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: pelmora-bench open DIR\n");
        return 2;
    }
    // Before the first mark: the trace reads the variable once.
    qputenv("PELMORA_TRACE", "1");
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    Trace::watchStalls();
    BrowserWindow* window = TarrowWindows::shared().openWindow(Place::folder(arguments.first()));
    TarrowState* state = window->state();

    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &poll, [state] {
        if (state->loading())
            return;
        const QList<Trace::Mark> marks = Trace::marks();
        if (Trace::sinceStart() - marks.constLast().ms >= kQuietMs)
            QCoreApplication::quit();
    });
    poll.start();
    QCoreApplication::exec();

    const QList<Trace::Mark> marks = Trace::marks();
    double previous = 0;
    double firstPaint = -1;
    double lastPaint = 0;
    std::printf("%-22s %10s %10s\n", "stage", "ms", "+ms");
    for (const Trace::Mark& mark : marks) {
        std::printf("%-22s %10.1f %10.1f\n", mark.stage.constData(), mark.ms, mark.ms - previous);
        previous = mark.ms;
        if (mark.stage == "paint") {
            if (firstPaint < 0)
                firstPaint = mark.ms;
            lastPaint = mark.ms;
        }
    }
    std::printf("open items=%lld first_paint_ms=%.0f last_paint_ms=%.0f stall_max_ms=%.0f peak_rss_kb=%ld\n",
                static_cast<long long>(state->items().size()), firstPaint, lastPaint, Trace::longestStallMs(),
                Bench::peakResidentKb());
    return state->message() ? 1 : 0;
}

const Bench::Registrar registrar("open", "DIR", run);
} // namespace
