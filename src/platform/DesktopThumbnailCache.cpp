#include "DesktopThumbnailCache.h"

#include "Paths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <glib.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <utility>

namespace {

struct SizeFolder {
    int pixels;
    const char* name;
};
// The cache's sizes, smallest first; Pelmora writes the first two.
constexpr SizeFolder kSizeFolders[] = {{128, "normal"}, {256, "large"}, {512, "x-large"}, {1024, "xx-large"}};
constexpr int kKeptFolders = 2;
// Failures are noted per program and version, so a later version tries again what this one
// could not picture.
constexpr char kFailureFolder[] = "fail/pelmora-" PELMORA_VERSION;

// The PNG signature and the IHDR chunk that always follows it; text chunks go right after.
constexpr qsizetype kHeaderEnd = 8 + 4 + 4 + 13 + 4;

QString root()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

// The size folder a picture wanted at `pixels` is kept in; none above the largest kept.
const SizeFolder* keptFolder(int pixels)
{
    for (int i = 0; i < kKeptFolders; ++i) {
        if (kSizeFolders[i].pixels >= pixels)
            return &kSizeFolders[i];
    }
    return nullptr;
}

QString folder(const char* name)
{
    return root() + QLatin1Char('/') + QLatin1String(name);
}

using DesktopThumbnailCache::Original;

QString entryName(const Original& original)
{
    return QString::fromLatin1(QCryptographicHash::hash(original.uri, QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

// Fresh means written for this very file at its current modification time; an older or newer
// stamp is stale alike.
bool isFreshFor(const QImage& image, const Original& original)
{
    return !image.isNull() && image.text(QStringLiteral("Thumb::URI")).toUtf8() == original.uri
        && image.text(QStringLiteral("Thumb::MTime")) == QString::number(original.mtime);
}

// Makes `path` and whatever folder above it is missing, each private to the user as the
// freedesktop.org thumbnail standard asks of the cache's folders.
bool ensureFolder(const QString& path)
{
    const QByteArray bytes = Paths::encoded(path);
    if (::mkdir(bytes.constData(), 0700) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT || path == Paths::parent(path) || !ensureFolder(Paths::parent(path)))
        return false;
    return ::mkdir(bytes.constData(), 0700) == 0 || errno == EEXIST;
}

void appendBigEndian32(QByteArray& bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>((value >> shift) & 0xFF));
}

// One uncompressed tEXt chunk. Qt compresses longer texts into zTXt chunks, which some readers
// of the cache skip, and a thumbnail whose URI they cannot see is one they make again.
QByteArray textChunk(const QByteArray& key, const QByteArray& value)
{
    const QByteArray data = key + '\0' + value;
    QByteArray chunk;
    appendBigEndian32(chunk, static_cast<quint32>(data.size()));
    const qsizetype typeAt = chunk.size();
    chunk.append("tEXt");
    chunk.append(data);
    const auto* checked = reinterpret_cast<const Bytef*>(chunk.constData() + typeAt);
    appendBigEndian32(chunk, static_cast<quint32>(crc32(0, checked, static_cast<uInt>(chunk.size() - typeAt))));
    return chunk;
}

// `image` as an 8-bit RGBA PNG carrying the keys by which the cache recognises it; empty when
// it cannot be encoded.
QByteArray encoded(const QImage& image, const Original& original)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image.convertToFormat(QImage::Format_ARGB32)) || png.size() < kHeaderEnd)
        return {};
    std::pair<QByteArray, QByteArray> keys[] = {
        {"Thumb::URI", original.uri},
        {"Thumb::MTime", QByteArray::number(original.mtime)},
        {"Thumb::Size", QByteArray::number(original.size)},
        {"Thumb::Mimetype", original.mimeType.toLatin1()},
    };
    QByteArray chunks;
    for (const auto& [key, value] : keys) {
        if (!value.isEmpty())
            chunks.append(textChunk(key, value));
    }
    return png.insert(kHeaderEnd, chunks);
}

// Puts `png` in `folderPath` under the entry's name: written whole under a temporary name
// beside it and renamed over whatever stood there, so a reader never sees half an entry and
// two writers of the same entry race harmlessly.
void write(const QString& folderPath, const Original& original, const QByteArray& png)
{
    if (png.isEmpty() || !ensureFolder(folderPath))
        return;
    // Created with mode 0600, and removed again unless the rename takes it.
    QTemporaryFile temporary(folderPath + QStringLiteral("/.pelmora-XXXXXX.png"));
    if (!temporary.open() || temporary.write(png) != png.size() || !temporary.flush())
        return;
    const QByteArray target = Paths::encoded(folderPath + QLatin1Char('/') + entryName(original));
    if (std::rename(Paths::encoded(temporary.fileName()).constData(), target.constData()) == 0)
        temporary.setAutoRemove(false);
}

} // namespace

namespace DesktopThumbnailCache {

std::optional<Original> original(const QString& path, qint64 mtime, qint64 size)
{
    // GLib's form of the URI, which the other readers and writers of the cache hash: the
    // path's own bytes, percent-encoded where a URI needs it.
    gchar* uri = g_filename_to_uri(Paths::encoded(path).constData(), nullptr, nullptr);
    if (!uri)
        return std::nullopt;
    Original result{QByteArray(uri), mtime, size, {}};
    g_free(uri);
    return result;
}

bool contains(const QString& path)
{
    return Paths::isSameOrInside(path, root());
}

std::optional<QImage> find(const Original& original, int pixels)
{
    const QString name = entryName(original);
    for (const SizeFolder& size : kSizeFolders) {
        if (size.pixels < pixels)
            continue;
        const QImage image(folder(size.name) + QLatin1Char('/') + name);
        if (isFreshFor(image, original))
            return image;
    }
    return std::nullopt;
}

std::optional<int> keptSize(int pixels)
{
    if (const SizeFolder* kept = keptFolder(pixels))
        return kept->pixels;
    return std::nullopt;
}

void keep(const Original& original, int pixels, const QImage& image)
{
    if (const SizeFolder* kept = keptFolder(pixels))
        write(folder(kept->name), original, encoded(image, original));
}

bool failedBefore(const Original& original)
{
    return isFreshFor(QImage(folder(kFailureFolder) + QLatin1Char('/') + entryName(original)), original);
}

void keepFailure(const Original& original)
{
    QImage empty(1, 1, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    write(folder(kFailureFolder), original, encoded(empty, original));
}

} // namespace DesktopThumbnailCache
