/*
 * Reads two photo dates: the EXIF DateTimeOriginal tag through libexif, parsed from its text into
 * a QDateTime, and the file's birth time through statx on an entry of an open folder. Each gives
 * none rather than an error when the date cannot be had.
 */
#include "FileDates.h"

#include "Paths.h"

#include <libexif/exif-data.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// "YYYY:MM:DD HH:MM:SS" plus the terminating zero, and some room for writers that pad.
constexpr int kExifTextSize = 64;

} // namespace

namespace FileDates {

std::optional<QDateTime> exifOriginal(const QString& path)
{
    ExifData* data = exif_data_new_from_file(Paths::encoded(path).constData());
    if (!data)
        return std::nullopt;
    std::optional<QDateTime> taken;
    if (ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL)) {
        char text[kExifTextSize] = {};
        exif_entry_get_value(entry, text, sizeof text);
        const QDateTime parsed = QDateTime::fromString(QString::fromLatin1(text).trimmed(),
                                                       QStringLiteral("yyyy:MM:dd HH:mm:ss"));
        // Text that does not fit the format, empty text included, gives an invalid date and so
        // none.
        if (parsed.isValid())
            taken = parsed;
    }
    exif_data_unref(data);
    return taken;
}

std::optional<QDateTime> birthTime(int folderFd, const char* name)
{
    struct statx info {};
    if (::statx(folderFd, name, AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_BTIME))
        return std::nullopt;
    // Seconds and nanoseconds become milliseconds with the nanoseconds truncated: 12 s and
    // 345,678,901 ns give 12,345 ms, read as local time.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(info.stx_btime.tv_sec) * 1000
                                          + info.stx_btime.tv_nsec / 1000000);
}

} // namespace FileDates
