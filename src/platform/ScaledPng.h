#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Decodes a PNG picture straight to a smaller size, one row at a time, averaging the rows and
// columns that fall into each pixel of the result. The toolkit decodes a 16-bit PNG whole before
// it scales it, and refuses one whose whole decode passes its allocation limit (a 16-bit picture
// of 50 megapixels needs 400 MB); here only one row of the picture is held at a time. None for
// an interlaced picture (its rows come in passes that need the whole picture), a damaged one,
// or one of more than `kMaxPixels`. Blocking, safe on any thread.
namespace ScaledPng {

// A few bytes of file can claim an enormous picture, and every pixel costs decoding time: four
// times a 50-megapixel photograph is as much as is ever decoded.
constexpr qint64 kMaxPixels = qint64(200) * 1000 * 1000;

// The picture at `path` shrunk to `size`, which must be no larger than the picture.
std::optional<QImage> read(const QString& path, const QSize& size);

} // namespace ScaledPng
