#include "ItemAttributes.h"

#include "FileDescriptor.h"
#include "Paths.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The ".hidden" file names one entry per line; a larger one is not a list of names.
constexpr qint64 kHiddenFileLimit = 1 << 20;
const char kHiddenFile[] = ".hidden";
constexpr mode_t kNewFileMode = 0644;

// The lines of the ".hidden" file open on `fd`, which must be a regular file.
QList<QByteArray> readLines(int fd)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    QList<QByteArray> lines = file.read(kHiddenFileLimit).split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// Opens a folder's ".hidden" for reading without following a link and without waiting on a
// FIFO; -1 with errno set when it cannot be used as a list of names.
int openHiddenFile(int folderFd)
{
    const int fd = ::openat(folderFd, kHiddenFile, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

mode_t mode(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? (info.st_mode & 07777) : kNewFileMode;
}

// Writes the new list beside the old one and renames it into place: a reader never sees half a
// list, and the rename replaces a link swapped in meanwhile rather than writing through it.
int replaceHiddenFile(int folderFd, const QList<QByteArray>& lines, mode_t mode)
{
    QByteArray content;
    for (const QByteArray& line : lines)
        content.append(line).append('\n');
    const QByteArray temporary = QByteArray(kHiddenFile) + ".pelmora-"
                                 + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    const FileDescriptor fd(::openat(folderFd, temporary.constData(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!fd.valid())
        return errno;
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t step = ::write(fd.get(), content.constData() + written, size_t(content.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0) {
            const int error = step < 0 ? errno : EIO;
            ::unlinkat(folderFd, temporary.constData(), 0);
            return error;
        }
        written += step;
    }
    if (::fchmod(fd.get(), mode) != 0 || ::renameat(folderFd, temporary.constData(), folderFd, kHiddenFile) != 0) {
        const int error = errno;
        ::unlinkat(folderFd, temporary.constData(), 0);
        return error;
    }
    return 0;
}

} // namespace

namespace ItemAttributes {

QSet<QByteArray> hiddenNames(int folderFd)
{
    const FileDescriptor fd(openHiddenFile(folderFd));
    if (!fd.valid())
        return {};
    const QList<QByteArray> lines = readLines(fd.get());
    return QSet<QByteArray>(lines.cbegin(), lines.cend());
}

bool isHidden(const QString& path)
{
    const QString name = Paths::fileName(path);
    if (name.startsWith(QLatin1Char('.')))
        return true;
    if (name.isEmpty())
        return false;
    const FileDescriptor folder(::open(Paths::encoded(Paths::parent(path)).constData(),
                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.valid() && hiddenNames(folder.get()).contains(Paths::encoded(name));
}

bool isLocked(const QString& path)
{
    struct stat info {};
    return ::lstat(Paths::encoded(path).constData(), &info) == 0 && !S_ISLNK(info.st_mode)
           && (info.st_mode & 0222) == 0;
}

int setHidden(const QString& path, bool hidden)
{
    const QByteArray name = Paths::encoded(Paths::fileName(path));
    if (name.isEmpty() || name.contains('\n'))
        return EINVAL;
    struct stat item {};
    if (::lstat(Paths::encoded(path).constData(), &item) != 0)
        return errno;
    const QString folder = Paths::parent(path);
    const FileDescriptor folderFd(::open(Paths::encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.valid())
        return errno;

    QList<QByteArray> lines;
    const FileDescriptor existing(openHiddenFile(folderFd.get()));
    if (existing.valid())
        lines = readLines(existing.get());
    else if (errno != ENOENT)
        return errno;

    const bool listed = lines.contains(name);
    if (listed == hidden)
        return 0;
    if (hidden)
        lines.append(name);
    else
        lines.removeAll(name);

    return replaceHiddenFile(folderFd.get(), lines, existing.valid() ? mode(existing.get()) : kNewFileMode);
}

int setLocked(const QString& path, bool locked)
{
    const QByteArray bytes = Paths::encoded(path);
    struct stat info {};
    if (::lstat(bytes.constData(), &info) != 0)
        return errno;
    if (S_ISLNK(info.st_mode))
        return ENOTSUP;
    const mode_t mode = (info.st_mode & 07777);
    const mode_t changed = locked ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    // Not following a link also when one was swapped in since the look above.
    if (::fchmodat(AT_FDCWD, bytes.constData(), changed, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    return 0;
}

} // namespace ItemAttributes
