#include "FileCopier.h"
#include "DirectoryStream.h"
#include "FileDescriptor.h"

#include "FileSystem.h"
#include "OffMainThread.h"
#include "Paths.h"
#include "PendingFile.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// copy_file_range chunks start at 8 MiB and adapt so that one call takes about 200 ms: short
// enough for a cancel and the progress figures to stay responsive on a slow target, long
// enough that the calls cost nothing on a fast one.
constexpr qint64 kFirstChunk = 8LL << 20;
constexpr qint64 kSmallestChunk = 1LL << 20;
constexpr qint64 kLargestChunk = 128LL << 20;
constexpr qint64 kChunkAimMs = 200;
// The last resort, plain read and write, uses a buffer of this size.
constexpr size_t kBufferSize = 256 << 10;
// Above this size the kernel is told the file is read once, front to back.
constexpr qint64 kSequentialHint = 4LL << 20;

// O_NOFOLLOW: an entry swapped for a link since it was looked at is refused, never followed.
// O_NONBLOCK: one swapped for a FIFO must not hang the copy in open().
constexpr int kOpenFileFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr int kOpenFolderFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_DIRECTORY;

enum class Method { copyRange, sendFile, readWrite };

// Errors telling that a transfer method does not work for this pair of files, not that the
// copy failed: the next, plainer method is tried.
bool methodUnsupported(int error)
{
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

// Copies the extended attributes of the open `source` to the open `target`. ACLs travel as
// the "system.posix_acl_*" attributes. A file system without them, or one that refuses a
// namespace to this user (trusted.*, security.*), is not a failure.
int copyAttributes(int source, int target)
{
    ssize_t size = flistxattr(source, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP ? 0 : errno;
    if (size == 0)
        return 0;
    std::vector<char> names(static_cast<size_t>(size));
    size = flistxattr(source, names.data(), names.size());
    if (size < 0)
        return errno == ENOTSUP ? 0 : errno;
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        ssize_t length = fgetxattr(source, name, nullptr, 0);
        if (length < 0)
            continue; // removed meanwhile
        value.resize(static_cast<size_t>(length));
        length = fgetxattr(source, name, value.data(), value.size());
        if (length < 0)
            continue;
        if (fsetxattr(target, name, value.data(), static_cast<size_t>(length), 0) != 0) {
            const int error = errno;
            if (error != ENOTSUP && error != EPERM && error != EACCES)
                return error;
        }
    }
    return 0;
}

// A file system that cannot represent a mode or a time (FAT on a USB stick answers EPERM to
// most modes) still holds the data intact: such a refusal is not a failed copy.
bool statusUnsupported(int error)
{
    return error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP;
}

// Attributes, then mode (after the ACL, which it must agree with), then times: the last
// write would otherwise move the modification time again.
int copyStatus(int source, int target, const struct stat& info)
{
    if (const int error = copyAttributes(source, target))
        return error;
    if (fchmod(target, info.st_mode & 07777) != 0 && !statusUnsupported(errno))
        return errno;
    const timespec times[2] = {info.st_atim, info.st_mtim};
    if (futimens(target, times) != 0 && !statusUnsupported(errno))
        return errno;
    return 0;
}

int transferData(int source, int target, const struct stat& info, const std::function<bool()>& stopped,
                 const std::function<void(qint64)>& onProgress, qint64& copied)
{
    if (info.st_size > kSequentialHint)
        posix_fadvise(source, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Fewer blocks than its size needs: the file has holes. Only its data extents are copied,
    // so the copy keeps the holes, as cp does; copy_file_range would fill them with zeros.
    const bool sparse = qint64(info.st_blocks) * 512 < info.st_size;
    Method method = Method::copyRange;
    qint64 chunk = kFirstChunk;
    // The position in the file; for a file with holes, also the end of the data extent.
    copied = 0;
    qint64 extentEnd = 0;
    std::vector<char> buffer;
    QElapsedTimer timer;
    for (;;) {
        if (stopped && stopped())
            return ECANCELED;
        if (sparse && copied >= extentEnd) {
            const off_t data = lseek(source, copied, SEEK_DATA);
            if (data < 0) {
                if (errno == ENXIO)
                    break; // only a hole is left
                return errno;
            }
            const off_t hole = lseek(source, data, SEEK_HOLE);
            if (hole < 0)
                return errno;
            // The progress passes over a hole at once.
            if (data > copied && onProgress)
                onProgress(data);
            copied = data;
            extentEnd = hole;
            if (method != Method::copyRange && lseek(target, copied, SEEK_SET) < 0)
                return errno;
        }
        const qint64 want = sparse ? std::min(chunk, extentEnd - copied) : chunk;
        ssize_t written = -1;
        switch (method) {
        case Method::copyRange: {
            loff_t in = copied;
            loff_t out = copied;
            timer.start();
            written = copy_file_range(source, &in, target, &out, static_cast<size_t>(want), 0);
            if (written > 0) {
                const qint64 ms = timer.elapsed();
                if (ms < kChunkAimMs / 2)
                    chunk = std::min(chunk * 2, kLargestChunk);
                else if (ms > kChunkAimMs * 2)
                    chunk = std::max(chunk / 2, kSmallestChunk);
            }
            break;
        }
        case Method::sendFile: {
            off_t in = copied;
            written = sendfile(target, source, &in, static_cast<size_t>(want));
            break;
        }
        case Method::readWrite: {
            buffer.resize(kBufferSize);
            written = pread(source, buffer.data(), std::min<size_t>(buffer.size(), static_cast<size_t>(want)), copied);
            if (written > 0) {
                for (ssize_t put = 0; put < written;) {
                    const ssize_t n = write(target, buffer.data() + put, static_cast<size_t>(written - put));
                    if (n < 0) {
                        if (errno == EINTR)
                            continue;
                        return errno;
                    }
                    put += n;
                }
            }
            break;
        }
        }
        if (written < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            if (method != Method::readWrite && methodUnsupported(error)) {
                method = method == Method::copyRange ? Method::sendFile : Method::readWrite;
                // sendfile and write continue at the target's file position.
                if (lseek(target, copied, SEEK_SET) < 0)
                    return errno;
                continue;
            }
            return error;
        }
        if (written == 0)
            break; // the end of the file, or of a file that shrank while being copied
        copied += written;
        if (onProgress)
            onProgress(copied);
    }
    if (sparse) {
        // A hole at the end has no extent: the size makes it.
        struct stat now {};
        if (fstat(source, &now) != 0)
            return errno;
        if (ftruncate(target, now.st_size) != 0)
            return errno;
        copied = now.st_size;
    }
    return 0;
}

// A new file `name` in `targetFolder` with the data and status of `source`, named only once
// it is complete: a crash or a kill meanwhile leaves nothing behind. Write permission only
// for us while the data goes in.
int copyNewFile(int source, const struct stat& info, int targetFolder, const char* name, const std::function<bool()>& stopped,
                const std::function<void(qint64)>& onProgress, qint64& copied)
{
    PendingFile file(targetFolder, 0600);
    if (file.error())
        return file.error();
    if (const int error = transferData(source, file.fd(), info, stopped, onProgress, copied))
        return error;
    if (const int error = copyStatus(source, file.fd(), info))
        return error;
    return file.publish(name);
}

// One entry of a folder, listed as a regular file, on a thread of the pool: copied when it is
// small, else handed back open.
SmallFileCopies::Outcome copySmallFile(int sourceFolder, const char* name, int targetFolder, const std::atomic<bool>& stopped)
{
    SmallFileCopies::Outcome outcome;
    FileDescriptor opened(openat(sourceFolder, name, kOpenFileFlags));
    if (!opened.valid()) {
        // A link swapped in: the long way copies it as a link.
        if (errno == ELOOP)
            outcome.handedBack = true;
        else
            outcome.error = errno;
        return outcome;
    }
    if (fstat(opened.get(), &outcome.info) != 0) {
        outcome.error = errno;
        return outcome;
    }
    if (!S_ISREG(outcome.info.st_mode) || outcome.info.st_size > SmallFileCopies::kLargestFile) {
        outcome.handedBack = true;
        outcome.source = opened.release();
        return outcome;
    }
    outcome.error = copyNewFile(opened.get(), outcome.info, targetFolder, name, [&stopped] { return stopped.load(); }, nullptr, outcome.copied);
    return outcome;
}

} // namespace

int FileCopier::copy(const QString& source, const QString& target)
{
    OffMainThread::check("FileCopier::copy");
    m_copiedBytes = 0;
    const QByteArray sourceName = Paths::encoded(Paths::fileName(source));
    const QByteArray targetName = Paths::encoded(Paths::fileName(target));
    if (sourceName.isEmpty() || targetName.isEmpty())
        return EINVAL;
    const FileDescriptor sourceFolder(open(Paths::encoded(Paths::parent(source)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!sourceFolder.valid())
        return errno;
    const FileDescriptor targetFolder(open(Paths::encoded(Paths::parent(target)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!targetFolder.valid())
        return errno;
    m_topFolder = targetFolder.get();
    m_createdTarget = false;
    const int error = copyEntry(sourceFolder.get(), sourceName.constData(), targetFolder.get(), targetName.constData(), DT_UNKNOWN);
    // Every folder has waited for its own small files; the pool's threads end here.
    m_smallFiles.reset();
    // Everything at and below the target was created exclusively by this copy, so it is ours
    // to remove; a target that stood there before (EEXIST) is not.
    if (error && m_createdTarget)
        FileSystem::tidyCreatedTree(target);
    return error;
}

void FileCopier::noteCreated(int targetFolder)
{
    if (targetFolder == m_topFolder)
        m_createdTarget = true;
}

int FileCopier::copyEntry(int sourceFolder, const char* sourceName, int targetFolder, const char* targetName, unsigned char type,
                          SmallFileCopies::Batch* files)
{
    if (stopped() || (m_smallFiles && m_smallFiles->stopped()))
        return ECANCELED;
    // A regular file, as its folder's listing says, is opened at once: one status call less
    // per file. Inside a folder, the pool opens it. One swapped for a link meanwhile is refused
    // by O_NOFOLLOW, and one swapped for anything else is looked at again, the long way.
    if (type == DT_REG && files) {
        for (SmallFileCopies::HandedBack& entry : smallFiles().add(*files, sourceFolder, QByteArray(sourceName), targetFolder)) {
            if (const int error = copyHandedBack(sourceFolder, entry, targetFolder))
                return error;
        }
        return 0;
    }
    if (type == DT_REG) {
        FileDescriptor opened(openat(sourceFolder, sourceName, kOpenFileFlags));
        if (!opened.valid() && errno != ELOOP)
            return errno;
        struct stat info {};
        if (opened.valid() && fstat(opened.get(), &info) == 0 && S_ISREG(info.st_mode))
            return copyFile(opened.get(), info, targetFolder, targetName);
    }
    struct stat info {};
    if (fstatat(sourceFolder, sourceName, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISLNK(info.st_mode))
        return copyLink(sourceFolder, sourceName, info, targetFolder, targetName);
    if (S_ISFIFO(info.st_mode))
        return copyFifo(info, targetFolder, targetName);
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        // A device or a socket has no data to copy. Inside a folder it is left out, so that
        // one such entry does not cost the rest of the folder.
        if (isTop(targetFolder))
            return EOPNOTSUPP;
        if (onSkipped)
            onSkipped(Paths::decoded(QByteArray(sourceName)), EOPNOTSUPP);
        return 0;
    }

    const FileDescriptor opened(openat(sourceFolder, sourceName, S_ISDIR(info.st_mode) ? kOpenFolderFlags : kOpenFileFlags));
    if (!opened.valid())
        return errno;
    if (fstat(opened.get(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return copyFolder(opened.get(), info, targetFolder, targetName);
    if (S_ISREG(info.st_mode))
        return copyFile(opened.get(), info, targetFolder, targetName);
    return EOPNOTSUPP;
}

int FileCopier::copyFile(int source, const struct stat& info, int targetFolder, const char* targetName)
{
    // A taken name fails before any data moves. The link or rename at the end decides, and
    // neither ever replaces. Inside a folder this copy has just made, no name can be taken.
    struct stat taken {};
    if (isTop(targetFolder) && fstatat(targetFolder, targetName, &taken, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    qint64 copied = 0;
    if (const int error = copyNewFile(source, info, targetFolder, targetName, [this] { return stopped(); }, onProgress, copied))
        return error;
    noteCreated(targetFolder);
    fileDone(copied);
    return 0;
}

void FileCopier::fileDone(qint64 bytes)
{
    m_copiedBytes += bytes;
    if (onFileDone)
        onFileDone(bytes);
}

SmallFileCopies& FileCopier::smallFiles()
{
    if (!m_smallFiles)
        m_smallFiles = std::make_unique<SmallFileCopies>(copySmallFile, [this](qint64 bytes) { fileDone(bytes); });
    return *m_smallFiles;
}

int FileCopier::copyHandedBack(int sourceFolder, SmallFileCopies::HandedBack& entry, int targetFolder)
{
    const FileDescriptor opened(entry.source);
    if (opened.valid() && S_ISREG(entry.info.st_mode))
        return copyFile(opened.get(), entry.info, targetFolder, entry.name.constData());
    return copyEntry(sourceFolder, entry.name.constData(), targetFolder, entry.name.constData(), DT_UNKNOWN);
}

int FileCopier::copyFolder(int source, const struct stat& info, int targetFolder, const char* targetName)
{
    // Private until its children are in; its own mode could forbid writing them.
    if (mkdirat(targetFolder, targetName, 0700) != 0)
        return errno;
    noteCreated(targetFolder);
    const FileDescriptor target(openat(targetFolder, targetName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!target.valid())
        return errno;
    DirectoryStream listing(source, DirectoryStream::Descriptor::share);
    if (!listing.isOpen())
        return listing.error();
    SmallFileCopies::Batch files;
    int error = 0;
    while (!error) {
        const dirent* entry = listing.next();
        if (!entry) {
            error = listing.error();
            break;
        }
        error = copyEntry(source, entry->d_name, target.get(), entry->d_name, entry->d_type, &files);
    }
    // The pool writes this folder's small files through `target`: every one is in, or has
    // stopped, before it closes. A failure of theirs is the folder's, unless the walk met one.
    if (m_smallFiles) {
        if (error)
            m_smallFiles->stop();
        const int filesError = m_smallFiles->wait(files, isCancelled, [this, &source, &target](SmallFileCopies::HandedBack& entry) {
            return copyHandedBack(source, entry, target.get());
        });
        if (!error || (error == ECANCELED && filesError))
            error = filesError;
    }
    return error ? error : copyStatus(source, target.get(), info);
}

int FileCopier::copyLink(int sourceFolder, const char* sourceName, const struct stat& info, int targetFolder, const char* targetName)
{
    std::vector<char> content(static_cast<size_t>(std::max<off_t>(info.st_size, PATH_MAX)) + 1);
    const ssize_t length = readlinkat(sourceFolder, sourceName, content.data(), content.size() - 1);
    if (length < 0)
        return errno;
    content[static_cast<size_t>(length)] = '\0';
    if (symlinkat(content.data(), targetFolder, targetName) != 0)
        return errno;
    noteCreated(targetFolder);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    utimensat(targetFolder, targetName, times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

// A FIFO is made anew; reading the source's would block until some writer came along.
int FileCopier::copyFifo(const struct stat& info, int targetFolder, const char* targetName)
{
    if (mkfifoat(targetFolder, targetName, info.st_mode & 07777) != 0)
        return errno;
    noteCreated(targetFolder);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    if (fchmodat(targetFolder, targetName, info.st_mode & 07777, 0) != 0 && !statusUnsupported(errno))
        return errno;
    if (utimensat(targetFolder, targetName, times, AT_SYMLINK_NOFOLLOW) != 0 && !statusUnsupported(errno))
        return errno;
    return 0;
}


