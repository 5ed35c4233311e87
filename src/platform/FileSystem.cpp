#include "FileSystem.h"

#include "Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem {

namespace {

// Empties the folder open at `folder` (the descriptor is taken over and closed).
int emptyFolder(int folder)
{
    DIR* listing = fdopendir(folder);
    if (!listing) {
        const int error = errno;
        close(folder);
        return error;
    }
    int firstError = 0;
    const auto note = [&firstError](int error) {
        if (firstError == 0)
            firstError = error;
    };
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info {};
        if (fstatat(dirfd(listing), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            note(errno);
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const int child = openat(dirfd(listing), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                note(errno);
                continue;
            }
            if (const int error = emptyFolder(child))
                note(error);
            if (unlinkat(dirfd(listing), name, AT_REMOVEDIR) != 0)
                note(errno);
        } else if (unlinkat(dirfd(listing), name, 0) != 0) {
            note(errno);
        }
    }
    closedir(listing);
    return firstError;
}

} // namespace

bool exists(const QString& path)
{
    struct stat info {};
    return lstat(Paths::encoded(path).constData(), &info) == 0;
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int moveNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = Paths::encoded(from);
    const QByteArray target = Paths::encoded(to);
    if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // The file system lacks no-replace renames. A hard link refuses a taken name by itself;
    // folders cannot be linked, so they are checked right before a plain rename.
    struct stat info {};
    if (lstat(source.constData(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode)) {
        if (linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), 0) != 0)
            return errno;
        if (unlink(source.constData()) != 0) {
            const int error = errno;
            unlink(target.constData());
            return error;
        }
        return 0;
    }
    if (exists(to))
        return EEXIST;
    return std::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

int removeTree(const QString& path)
{
    const QByteArray bytes = Paths::encoded(path);
    struct stat info {};
    if (lstat(bytes.constData(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return unlink(bytes.constData()) == 0 ? 0 : errno;
    const int folder = open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return errno;
    const int error = emptyFolder(folder);
    if (rmdir(bytes.constData()) != 0)
        return error ? error : errno;
    return error;
}

} // namespace FileSystem
