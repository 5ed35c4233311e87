#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The dates a photo carries beyond its modification time. Safe on any thread.
namespace FileDates {

// When the picture was taken: the EXIF DateTimeOriginal of a JPEG, in local time (EXIF
// keeps no zone). None when the file has no such tag.
std::optional<QDateTime> exifOriginal(const QString& path);

// When the file was created (statx birth time), without following a link; none where the
// file system does not record it.
std::optional<QDateTime> birthTime(int folderFd, const char* name);

} // namespace FileDates
