#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The one process-wide store of item thumbnails, shared by the icon tiles and the gallery
// tiles. Entries are keyed by path and by the size in points with its fraction dropped, so
// 72 and 72.9 share one. The store is bounded by bytes and keeps only successes: a file that
// cannot be pictured is asked again at its next appearance, and the file's icon is never
// handed out in place of its content. The store lives in memory only; the renderer behind it
// reads and fills the desktop's shared thumbnail cache, which makes the next run's visit quick.
namespace Thumbnails {

// What a tile shows at once when it appears: the cached image of `path` at `size` points,
// or none. Never starts a generation. Any thread.
std::optional<QImage> cached(const QString& path, qreal size);

// The thumbnail of `path` fitting `size` by `size` points at the screen's scale: from the
// cache, else generated off the main thread and then cached. `done` runs once on the main
// thread, unless `context` has gone away by then; a request whose context is gone before its
// turn comes is skipped. The newest request is served first, so a tile scrolled into view
// overtakes the ones scrolled past. A file on a volume with a read stuck gets none, at once
// (see VolumeAdmission). Call on the main thread.
void load(const QString& path, qreal size, QObject* context,
          std::function<void(const std::optional<QImage>& image)> done);

// Pixels per point of the generated images: the primary screen's, or 2 without a screen.
qreal scale();

// The generator behind load(), replaceable so tests can count its calls; an empty function
// restores the real one (ThumbnailRenderer::render).
using Generator = std::function<std::optional<QImage>(const QString& path, int pixels)>;
void setGeneratorForTesting(Generator generator);

} // namespace Thumbnails
