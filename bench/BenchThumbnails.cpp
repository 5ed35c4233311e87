#include "Bench.h"

#include "content/FolderView.h"
#include "content/IconsView.h"
#include "content/Thumbnails.h"
#include "model/TarrowState.h"
#include "model/ViewMode.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <cstdio>

namespace {
constexpr int kPhotos = 1000;
// A camera's 24-megapixel frame.
constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
constexpr int kJpegQuality = 85;
// Distinct pictures among the photos: each decodes like a fresh one, and making a thousand
// camera frames would take longer than the measure itself.
constexpr int kPictures = 16;
// The folder view's place on a window of the default size, as in the view benchmark.
constexpr int kWidth = 1120 - 230;
constexpr int kHeight = 700 - 112;
constexpr int kIconSize = 72; // the large-icons view
// A run that has not seen its first screen drawn by then has failed.
constexpr int kGiveUpMs = 120000;

QString photoName(int index)
{
    return QStringLiteral("IMG_%1.jpg").arg(index + 1, 4, 10, QLatin1Char('0'));
}

// A camera-sized JPEG of gradients, bands and grain: the grain gives it a photo's few
// megabytes, which is what decoding time follows.
QByteArray picture(int seed)
{
    QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
    QRandomGenerator noise(static_cast<quint32>(seed + 1));
    for (int y = 0; y < kPhotoHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kPhotoWidth; ++x) {
            const quint32 grain = noise.generate();
            const int band = ((x / 400 + y / 300 + seed) % 5) * 30;
            line[x] = qRgb((x * 255 / kPhotoWidth + band + int(grain & 7)) & 0xFF,
                           (y * 255 / kPhotoHeight + seed * 13 + int((grain >> 8) & 7)) & 0xFF,
                           (band * 2 + int((grain >> 16) & 7)) & 0xFF);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", kJpegQuality);
    return bytes;
}

// Makes the photos missing from `folder`; false when it cannot.
bool preparePhotos(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QList<int> pictures;
    for (int p = 0; p < kPictures; ++p) {
        for (int i = p; i < kPhotos; i += kPictures) {
            if (!QFile::exists(Paths::child(folder, photoName(i)))) {
                pictures.append(p);
                break;
            }
        }
    }
    // Two threads: the machine is shared.
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    std::atomic<bool> written{true};
    for (int p : pictures) {
        pool.start([&folder, &written, p] {
            const QByteArray bytes = picture(p);
            for (int i = p; i < kPhotos; i += kPictures) {
                QFile file(Paths::child(folder, photoName(i)));
                if (!file.exists() && (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()))
                    written = false;
            }
        });
    }
    pool.waitForDone();
    return written;
}

// The files whose tiles lie on the first screen of `view`.
QStringList firstScreen(IconsView& view)
{
    QStringList paths;
    const VisibleItemsModel* model = view.itemsModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (view.visualRect(model->index(row, 0)).intersects(view.viewport()->rect()) && !model->item(row).isFolder)
            paths.append(model->item(row).id);
    }
    return paths;
}

// `thumbnails DIR cold|warm`: the folder opened in the large-icons view until every
// thumbnail of its first screen is drawn, after emptying the desktop's thumbnail cache
// (cold) or as it stands (warm).
int measure(const QString& folder, bool cold)
{
    if (cold) {
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails"))
            .removeRecursively();
    }
    QElapsedTimer timer;
    timer.start();
    TarrowState state(Place::folder(folder));
    state.setViewMode(ViewMode::largeIcons);
    FolderView page(&state);
    page.resize(kWidth, kHeight);
    page.show();
    Bench::waitForListing(state);
    const qint64 listedMs = timer.elapsed();
    auto* view = page.findChild<IconsView*>();
    if (!view)
        return 1;
    QStringList waiting;
    while (timer.elapsed() < kGiveUpMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        waiting = firstScreen(*view);
        if (waiting.isEmpty())
            continue;
        waiting.removeIf([](const QString& path) { return Thumbnails::cached(path, kIconSize).has_value(); });
        if (waiting.isEmpty())
            break;
    }
    if (!waiting.isEmpty())
        return 1;
    // The last arrival is drawn by the next paint of the tiles.
    view->viewport()->repaint();
    const qint64 ms = timer.elapsed();
    std::printf("thumbnails %s first_screen=%lld listed_ms=%lld ms=%lld\n", cold ? "cold" : "warm",
                static_cast<long long>(firstScreen(*view).size()), static_cast<long long>(listedMs),
                static_cast<long long>(ms));
    return 0;
}

// `thumbnails DIR`: makes the photos in DIR when they are missing, then measures the cold
// and the warm visit, each in a process of its own so no memory of the first helps the second;
// both use a private thumbnail cache and settings.
int run(const QStringList& arguments)
{
    const QString folder = Paths::canonical(QDir(arguments.value(0)).absolutePath());
    const QString mode = arguments.value(1);
    if (arguments.value(0).isEmpty() || !(mode.isEmpty() || mode == QLatin1String("cold") || mode == QLatin1String("warm"))) {
        std::fprintf(stderr, "usage: pelmora-bench thumbnails DIR [cold|warm]\n");
        return 2;
    }
    if (!mode.isEmpty())
        return measure(folder, mode == QLatin1String("cold"));
    if (!preparePhotos(folder)) {
        std::fprintf(stderr, "pelmora-bench thumbnails: cannot make the photos in %s\n", qPrintable(folder));
        return 1;
    }
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    for (const QString& visit : {QStringLiteral("cold"), QStringLiteral("warm")}) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("thumbnails"), folder, visit});
        if (!child.waitForFinished(kGiveUpMs + 10000) || child.exitCode() != 0) {
            std::fprintf(stderr, "pelmora-bench thumbnails: the %s visit failed\n", qPrintable(visit));
            return 1;
        }
        std::fputs(child.readAllStandardOutput().constData(), stdout);
    }
    return 0;
}

const Bench::Registrar registrar("thumbnails", "DIR [cold|warm]", run);
} // namespace
