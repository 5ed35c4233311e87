#include "Bench.h"

#include "content/GalleryModel.h"
#include "content/GalleryView.h"
#include "model/TarrowState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Photos of one synthetic month, as a camera folder would hold them.
constexpr int kPerMonth = 120;

int run(const QStringList& arguments)
{
    const int count = arguments.value(0).toInt();
    if (count <= 0) {
        std::fprintf(stderr, "usage: pelmora-bench gallery N\n");
        return 2;
    }
    // The page reads its tile size and walks the user's folders: keep both out of the run.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(home.path()));

    QList<GalleryPhoto> photos;
    photos.reserve(count);
    const QDateTime newest(QDate(2024, 12, 28), QTime(12, 0));
    for (int i = 0; i < count; ++i) {
        const int month = i / kPerMonth;
        const QDateTime taken = newest.addMonths(-month).addSecs(-3600LL * (i % kPerMonth));
        photos.append({home.path() + QStringLiteral("/Pictures/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')), taken,
                       i % 17 == 0});
    }

    TarrowState state(Place::gallery());
    GalleryView page(&state);
    page.resize(1120, 700);
    page.show();
    QCoreApplication::processEvents();

    // One publish of the model (sort, grouping by month, titles) plus one full layout and paint.
    QElapsedTimer timer;
    timer.start();
    page.model()->publish(photos);
    page.grab();
    const qint64 ms = timer.elapsed();
    std::printf("gallery items=%d ms=%lld\n", count, static_cast<long long>(ms));
    return 0;
}

const Bench::Registrar registrar("gallery", "N", run);
} // namespace
