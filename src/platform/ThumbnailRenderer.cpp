#include "ThumbnailRenderer.h"

#include "BoundedFile.h"
#include "Paths.h"
#include "ScaledPng.h"

#include <QCryptographicHash>
#include <QImageReader>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <glib.h>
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

struct CacheFolder {
    int pixels;
    const char* name;
};
// The freedesktop thumbnail sizes, smallest first.
constexpr CacheFolder kCacheFolders[] = {{128, "normal"}, {256, "large"}, {512, "x-large"}, {1024, "xx-large"}};

QString thumbnailRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

QImage fitted(const QImage& image, int pixels)
{
    if (image.width() <= pixels && image.height() <= pixels)
        return image;
    return image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

std::optional<QImage> nonNull(const QImage& image, int pixels)
{
    if (image.isNull())
        return std::nullopt;
    return fitted(image, pixels);
}

QByteArray fileUri(const QString& path)
{
    gchar* uri = g_filename_to_uri(Paths::encoded(path).constData(), nullptr, nullptr);
    if (!uri)
        return {};
    QByteArray result(uri);
    g_free(uri);
    return result;
}

std::optional<QImage> fromDesktopCache(const QString& path, qint64 mtime, int pixels)
{
    const QByteArray uri = fileUri(path);
    if (uri.isEmpty())
        return std::nullopt;
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
    for (const CacheFolder& folder : kCacheFolders) {
        if (folder.pixels < pixels)
            continue;
        const QImage image(thumbnailRoot() + QLatin1Char('/') + QLatin1String(folder.name) + QLatin1Char('/') + name);
        // Fresh means written for this very file at its current modification time; an older
        // or newer stamp is stale alike.
        if (!image.isNull() && image.text(QStringLiteral("Thumb::URI")).toUtf8() == uri
            && image.text(QStringLiteral("Thumb::MTime")) == QString::number(mtime))
            return fitted(image, pixels);
    }
    return std::nullopt;
}

std::optional<QImage> fromImage(const QString& path, int pixels)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    const bool isPng = reader.format() == QByteArrayLiteral("png");
    const bool shrinks = full.isValid() && (full.width() > pixels || full.height() > pixels);
    // Decoding at the wanted size keeps a huge picture from ever being held whole in memory
    // where the format allows it; Qt's allocation limit refuses the rest.
    if (shrinks)
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio));
    if (std::optional<QImage> image = nonNull(reader.read(), pixels))
        return image;
    // Qt decodes a 16-bit PNG whole before it scales it, so a large one passes the limit; it is
    // decoded here row by row instead.
    if (shrinks && isPng)
        return ScaledPng::read(path, reader.scaledSize());
    return std::nullopt;
}

std::optional<QImage> fromPdf(const QString& path, int pixels)
{
    BoundedFile file(path, pdfReadBudget);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(&file);
    if (!document || document->isLocked() || document->numPages() < 1)
        return std::nullopt;
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return std::nullopt;
    const QSizeF points = page->pageSizeF();
    const double longest = qMax(points.width(), points.height());
    if (longest <= 0)
        return std::nullopt;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const double dpi = pixels * kPdfPointsPerInch / longest;
    return nonNull(page->renderToImage(dpi, dpi), pixels);
}

std::optional<QImage> fromVideo(const QString& path, int pixels)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpegthumbnailer"));
    QTemporaryDir scratch;
    if (program.isEmpty() || !scratch.isValid())
        return std::nullopt;
    const QString output = scratch.filePath(QStringLiteral("frame.png"));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {QStringLiteral("-i"), path, QStringLiteral("-o"), output, QStringLiteral("-s"),
                            QString::number(pixels)});
    if (!process.waitForFinished(kVideoTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return nonNull(QImage(output), pixels);
}

} // namespace

namespace ThumbnailRenderer {

std::optional<QImage> render(const QString& path, int pixels)
{
    if (pixels < 1 || Paths::isSameOrInside(path, thumbnailRoot()))
        return std::nullopt;
    const QByteArray bytes = Paths::encoded(path);
    struct stat info {};
    // Only regular files: a FIFO or a device would block a thumbnail thread forever.
    if (::stat(bytes.constData(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(bytes.constData(), R_OK) != 0)
        return std::nullopt;
    if (std::optional<QImage> kept = fromDesktopCache(path, info.st_mtime, pixels))
        return kept;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (type.inherits(QStringLiteral("application/pdf")))
        return fromPdf(path, pixels);
    if (type.name().startsWith(QLatin1String("video/")))
        return fromVideo(path, pixels);
    if (type.name().startsWith(QLatin1String("image/")))
        return fromImage(path, pixels);
    return std::nullopt;
}

} // namespace ThumbnailRenderer
