#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// The desktop's shared thumbnail cache in $XDG_CACHE_HOME/thumbnails, kept as the
// freedesktop.org thumbnail standard lays it out: one PNG per file, named by the MD5 of
// the file's URI and carrying that URI and the file's modification time, so a picture any
// program made serves every other. Pelmora reads fresh entries of every size and keeps what it
// makes itself at the normal (128) and large (256) sizes, and notes under fail/ the files it
// could not picture. Safe on any thread; blocking, so call it off the main thread.
namespace DesktopThumbnailCache {

// A file as the cache knows it: by its canonical URI and its modification time in whole seconds.
struct Original {
    QByteArray uri;
    qint64 mtime = 0;
    qint64 size = 0;
    QString mimeType;
};

// The cache's description of the regular file at `path` with the status `mtime` and `size`;
// none when no URI can be made of the path.
std::optional<Original> original(const QString& path, qint64 mtime, qint64 size);

// Whether `path` lies inside the cache itself: its files are never pictured.
bool contains(const QString& path);

// A fresh thumbnail of `original` from the smallest size folder holding one at least `pixels`
// on a side, as stored (it may be larger than asked).
std::optional<QImage> find(const Original& original, int pixels);

// The size a picture wanted at `pixels` is made at to be kept: 128 or 256; none above 256,
// whose pictures are not kept.
std::optional<int> keptSize(int pixels);

// Keeps `image`, made at keptSize(pixels), for `original`: written under a temporary name in
// its size folder and renamed over any older entry. Failures are silent: the cache is a help.
void keep(const Original& original, int pixels, const QImage& image);

// Whether Pelmora noted, for this very modification time, that `original` cannot be pictured.
bool failedBefore(const Original& original);

// Notes that `original` cannot be pictured, so it is not decoded again until it changes.
void keepFailure(const Original& original);

} // namespace DesktopThumbnailCache
