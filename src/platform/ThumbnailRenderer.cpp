#include "ThumbnailRenderer.h"

#include "BoundedFile.h"
#include "DesktopThumbnailCache.h"
#include "Paths.h"
#include "ScaledPng.h"

#include <QImageReader>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A video decoder that hangs on a broken file must not hold a thumbnail thread for long.
constexpr int kVideoTimeoutMs = 5000;
// PDF page sizes are given in points of 1/72 inch.
constexpr double kPdfPointsPerInch = 72.0;
// Far more than a sound PDF's first page needs, also a scanned one; a damaged file is
// abandoned after it instead of being scanned to its end.
constexpr qint64 pdfReadBudget = qint64(64) << 20;

// What a decoder made of a file: a picture, or none and whether the file itself is to blame
// (damaged, or not of the type its name says), so trying again before it changes is pointless.
// A decoder that is missing or ran out of time, or a read that failed, may do better later.
struct Decoded {
    std::optional<QImage> image;
    bool fileAtFault = false;
};

Decoded damaged()
{
    return {std::nullopt, true};
}

QImage fitted(const QImage& image, int pixels)
{
    if (image.width() <= pixels && image.height() <= pixels)
        return image;
    return image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

Decoded nonNull(const QImage& image, int pixels)
{
    if (image.isNull())
        return damaged();
    return {fitted(image, pixels)};
}

Decoded fromImage(const QString& path, const QMimeType& type, int pixels)
{
    // Opened by the path's own bytes: given the name, the reader would encode it as UTF-8 and
    // miss a file whose name is not. The format is then told by the content alone.
    BoundedFile file(path, std::numeric_limits<qint64>::max());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    const bool isPng = reader.format() == QByteArrayLiteral("png");
    const bool shrinks = full.isValid() && (full.width() > pixels || full.height() > pixels);
    // Decoding at the wanted size keeps a huge picture from ever being held whole in memory
    // where the format allows it; Qt's allocation limit refuses the rest.
    if (shrinks)
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (!image.isNull())
        return {fitted(image, pixels)};
    // Qt decodes a 16-bit PNG whole before it scales it, so a large one passes the limit; it is
    // decoded here row by row instead.
    if (shrinks && isPng) {
        if (std::optional<QImage> scaled = ScaledPng::read(path, reader.scaledSize()))
            return {std::move(scaled)};
    }
    // A type Qt has no reader for (HEIC here) is no fault of the file.
    return {std::nullopt, reader.error() != QImageReader::DeviceError
                              && QImageReader::supportedMimeTypes().contains(type.name().toLatin1())};
}

Decoded fromPdf(const QString& path, int pixels)
{
    BoundedFile file(path, pdfReadBudget);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(&file);
    if (!document || document->isLocked() || document->numPages() < 1)
        return damaged();
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return damaged();
    const QSizeF points = page->pageSizeF();
    const double longest = qMax(points.width(), points.height());
    if (longest <= 0)
        return damaged();
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const double dpi = pixels * kPdfPointsPerInch / longest;
    return nonNull(page->renderToImage(dpi, dpi), pixels);
}

Decoded fromVideo(const QString& path, int pixels)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpegthumbnailer"));
    QTemporaryDir scratch;
    if (program.isEmpty() || !scratch.isValid())
        return {};
    const QString output = scratch.filePath(QStringLiteral("frame.png"));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {QStringLiteral("-i"), path, QStringLiteral("-o"), output, QStringLiteral("-s"),
                            QString::number(pixels)});
    if (!process.waitForFinished(kVideoTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    if (process.exitCode() != 0)
        return damaged();
    return nonNull(QImage(output), pixels);
}

// The picture of `path`, of the type `type`, fitting `pixels` by `pixels`.
Decoded decode(const QString& path, const QMimeType& type, int pixels)
{
    if (type.inherits(QStringLiteral("application/pdf")))
        return fromPdf(path, pixels);
    if (type.name().startsWith(QLatin1String("video/")))
        return fromVideo(path, pixels);
    if (type.name().startsWith(QLatin1String("image/")))
        return fromImage(path, type, pixels);
    return {};
}

} // namespace

namespace ThumbnailRenderer {

std::optional<QImage> render(const QString& path, int pixels)
{
    if (pixels < 1 || DesktopThumbnailCache::contains(path))
        return std::nullopt;
    const QByteArray bytes = Paths::encoded(path);
    struct stat info {};
    // Only regular files: a FIFO or a device would block a thumbnail thread forever.
    if (::stat(bytes.constData(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(bytes.constData(), R_OK) != 0)
        return std::nullopt;
    std::optional<DesktopThumbnailCache::Original> original
        = DesktopThumbnailCache::original(path, info.st_mtime, info.st_size);
    if (!original)
        return std::nullopt;
    if (std::optional<QImage> kept = DesktopThumbnailCache::find(*original, pixels))
        return fitted(*kept, pixels);
    if (DesktopThumbnailCache::failedBefore(*original))
        return std::nullopt;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    original->mimeType = type.name();
    // Made at the size the cache keeps, so the next visit, by Pelmora or another program,
    // finds it there.
    const std::optional<int> keptSize = DesktopThumbnailCache::keptSize(pixels);
    const Decoded decoded = decode(path, type, keptSize.value_or(pixels));
    if (decoded.image) {
        if (keptSize)
            DesktopThumbnailCache::keep(*original, pixels, *decoded.image);
        return fitted(*decoded.image, pixels);
    }
    if (decoded.fileAtFault)
        DesktopThumbnailCache::keepFailure(*original);
    return std::nullopt;
}

} // namespace ThumbnailRenderer
