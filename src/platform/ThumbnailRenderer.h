#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Makes a picture of a file's content that fits `pixels` by `pixels`: a fresh thumbnail from
// the desktop's shared cache, else the image decoded at reduced scale, the first page of a
// PDF, or a frame of a video through ffmpegthumbnailer when it is installed. What it makes at
// up to 256 pixels goes into the shared cache for the next visit, and a file it cannot picture
// is noted there, so it is not decoded again until it changes. None for anything it cannot
// picture; never the file's icon. Safe on any thread; blocking, so call it off the main thread.
namespace ThumbnailRenderer {

std::optional<QImage> render(const QString& path, int pixels);

} // namespace ThumbnailRenderer
