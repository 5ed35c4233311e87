#include "PreviewReader.h"

#include "FileDescriptor.h"
#include "Paths.h"
#include "ThumbnailRenderer.h"

#include <QMimeDatabase>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isText(const QMimeType& type)
{
    return type.inherits(QStringLiteral("text/plain"));
}

bool isPlayable(const QMimeType& type)
{
    const QString name = type.name();
    return name.startsWith(QLatin1String("video/")) || name.startsWith(QLatin1String("audio/"));
}

bool isPictured(const QMimeType& type)
{
    const QString name = type.name();
    return type.inherits(QStringLiteral("application/pdf")) || name.startsWith(QLatin1String("image/"))
           || name.startsWith(QLatin1String("video/"));
}

// At most `limit` bytes from the start of `fd`.
QByteArray head(int fd, qint64 limit)
{
    QByteArray bytes(limit, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < limit) {
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(limit - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

// The text of `bytes` within the bounds of what is shown.
QString shownText(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QString shown;
    shown.reserve(qMin(text.size(), PreviewReader::kTextLines * (PreviewReader::kLineCharacters + 2)));
    qsizetype start = 0;
    for (qsizetype lines = 0; start < text.size() && lines < PreviewReader::kTextLines; ++lines) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        qsizetype length = end - start;
        const bool cut = length > PreviewReader::kLineCharacters;
        if (cut) {
            length = PreviewReader::kLineCharacters;
            // Never half of a character outside the basic plane.
            if (text.at(start + length - 1).isHighSurrogate())
                --length;
        }
        shown.append(QStringView(text).mid(start, length));
        if (cut)
            shown.append(u'…');
        if (end < text.size())
            shown.append(u'\n');
        start = end + 1;
    }
    return shown;
}

} // namespace

namespace PreviewReader {

std::optional<Content> read(const QString& path, int pixels, const std::atomic<bool>& cancelled)
{
    // Opening without blocking and checking the opened file itself: a FIFO would wait in
    // open() for a writer, and a device or a FIFO swapped in after a check by name would be
    // read without end.
    const FileDescriptor fd(::open(Paths::encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const QMimeDatabase types;
    const QMimeType byName = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const bool playable = isPlayable(byName);
    if (isPictured(byName) || playable) {
        if (cancelled.load(std::memory_order_relaxed))
            return std::nullopt;
        std::optional<QImage> image;
        if (isPictured(byName))
            image = ThumbnailRenderer::render(path, pixels);
        if ((!image && !playable) || cancelled.load(std::memory_order_relaxed))
            return std::nullopt;
        return Content{image.value_or(QImage()), QString(), false, playable};
    }
    if (cancelled.load(std::memory_order_relaxed))
        return std::nullopt;
    const QByteArray bytes = head(fd.get(), kTextBytes);
    // A name without a known extension is judged by its first bytes; a NUL there is binary
    // whatever the name says.
    const bool text = isText(byName) || (byName.isDefault() && isText(types.mimeTypeForData(bytes)));
    if (!text || bytes.contains('\0') || cancelled.load(std::memory_order_relaxed))
        return std::nullopt;
    return Content{QImage(), shownText(bytes), true};
}

} // namespace PreviewReader
