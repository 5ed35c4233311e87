#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <optional>

// Reads what the embedded preview of one file shows: a picture of its content (images, SVG,
// the first page of a PDF, a frame of a video) or the first lines of a text file, and whether
// it is a movie or a sound that the preview may offer to play. Only a
// regular file is ever read, and never more than a bounded head of it, so a FIFO, a device or
// a file of many gigabytes selected in a window costs no more than a small file. Blocking:
// call it off the main thread.
namespace PreviewReader {

// The most of a text file that is read and shown.
constexpr qint64 kTextBytes = 64 * 1024;
// The most characters of one line, and the most lines, that are shown of a text. A window lays
// out a whole line at once, in time growing with its length: one line of 64 KiB froze it for a
// third of a second. A longer line is cut and ends in "…"; neither bound is near what a
// preview's frame shows.
constexpr qsizetype kLineCharacters = 1000;
constexpr qsizetype kTextLines = 1000;

struct Content {
    QImage image;
    QString text;
    bool isText = false;
    // A regular file of a movie or sound type: a player may open it without blocking on it.
    // Its still frame, when one could be made, is in `image`; else it has none.
    bool isPlayable = false;
};

// The content of `path` fitting `pixels` by `pixels`; none when the file is not a regular
// file, cannot be read, or is of a kind that is shown as its icon and cannot be played. `cancelled` is looked at
// between the steps, and a cancelled read gives none.
std::optional<Content> read(const QString& path, int pixels, const std::atomic<bool>& cancelled);

} // namespace PreviewReader
