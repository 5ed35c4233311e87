#include "Thumbnails.h"

#include "platform/Queues.h"
#include "platform/ThumbnailRenderer.h"
#include "platform/VolumeAdmission.h"

#include <QCache>
#include <QGuiApplication>
#include <QMutex>
#include <QPointer>
#include <QScreen>

#include <atomic>
#include <cmath>

namespace {

// A full gallery at scale 2 would hold 5,000 images of 640 x 640 pixels (about 8 GB) if
// nothing were ever dropped; this keeps the most recently used few hundred megabytes.
constexpr int kCacheLimitKb = 384 * 1024;
// Used when no screen reports its density, as on a machine without a display.
constexpr qreal kScaleWithoutScreen = 2.0;

struct Store {
    QMutex mutex;
    QCache<QString, QImage> images{kCacheLimitKb};
    Thumbnails::Generator generator;
};

Store& store()
{
    static Store* shared = new Store;
    return *shared;
}

QString key(const QString& path, qreal size)
{
    return path + QLatin1Char('#') + QString::number(static_cast<qint64>(size));
}

int costKb(const QImage& image)
{
    return static_cast<int>(qMax<qsizetype>(1, image.sizeInBytes() / 1024));
}

std::optional<QImage> generate(const QString& path, int pixels)
{
    Thumbnails::Generator generator;
    {
        QMutexLocker lock(&store().mutex);
        generator = store().generator;
    }
    return generator ? generator(path, pixels) : ThumbnailRenderer::render(path, pixels);
}

} // namespace

namespace Thumbnails {

std::optional<QImage> cached(const QString& path, qreal size)
{
    QMutexLocker lock(&store().mutex);
    if (const QImage* image = store().images.object(key(path, size)))
        return *image;
    return std::nullopt;
}

qreal scale()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return kScaleWithoutScreen;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : kScaleWithoutScreen;
}

void load(const QString& path, qreal size, QObject* context,
          std::function<void(const std::optional<QImage>& image)> done)
{
    // Each request outranks every earlier one still waiting: the tiles just scrolled into
    // view are the ones the user is looking at.
    static int newest = 0;
    const int priority = ++newest;
    const QString cacheKey = key(path, size);
    const int pixels = static_cast<int>(std::ceil(size * scale()));
    const QPointer<QObject> guard(context);
    const bool watched = context != nullptr;
    auto deliver = [guard, watched, done = std::move(done)](const std::optional<QImage>& image) {
        auto hand = [done, image] { done(image); };
        if (watched)
            Queues::onMain(guard, std::move(hand));
        else
            Queues::onMain(std::move(hand));
    };
    if (std::optional<QImage> hit = cached(path, size)) {
        deliver(hit);
        return;
    }
    // A volume with a read stuck gives no picture, at once: asked again at the file's next
    // appearance.
    if (!VolumeAdmission::isAnswering(path)) {
        deliver(std::nullopt);
        return;
    }
    Queues::thumbnails().start(
        [path, cacheKey, pixels, guard, watched, deliver] {
            // QPointer's null test reads an atomic reference count, so a tile that has gone
            // away can be noticed from here and its work skipped.
            if (watched && guard.isNull())
                return;
            std::optional<QImage> image;
            {
                QMutexLocker lock(&store().mutex);
                if (const QImage* hit = store().images.object(cacheKey))
                    image = *hit;
            }
            if (!image) {
                const VolumeAdmission admission(path, &Queues::thumbnails());
                if (admission.admitted())
                    image = generate(path, pixels);
                if (image) {
                    QMutexLocker lock(&store().mutex);
                    store().images.insert(cacheKey, new QImage(*image), costKb(*image));
                }
            }
            deliver(image);
        },
        priority);
}

void setGeneratorForTesting(Generator generator)
{
    QMutexLocker lock(&store().mutex);
    store().generator = std::move(generator);
}

} // namespace Thumbnails
