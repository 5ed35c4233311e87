#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Makes a picture of a file's content that fits `pixels` by `pixels`: a fresh thumbnail the
// desktop already keeps in $XDG_CACHE_HOME/thumbnails (read, never written), else the image
// decoded at reduced scale, the first page of a PDF, or a frame of a video through
// ffmpegthumbnailer when it is installed. None for anything it cannot picture; never the
// file's icon. Safe on any thread; blocking, so call it off the main thread.
namespace ThumbnailRenderer {

std::optional<QImage> render(const QString& path, int pixels);

} // namespace ThumbnailRenderer
