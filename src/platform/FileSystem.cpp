#include "FileSystem.h"

#include "DirectoryStream.h"
#include "Paths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace FileSystem {

namespace {

enum class FolderAccess { asItIs, openToOwner };

// Owner read, write and search on the folder `name` of `parent`, described by `info`, so that
// it can be opened and its entries removed: done before opening, since a folder without read
// permission cannot even be opened.
int openToOwner(int parent, const char* name, const struct stat& info, FolderAccess access)
{
    if (access == FolderAccess::asItIs || (info.st_mode & S_IRWXU) == S_IRWXU)
        return 0;
    return fchmodat(parent, name, (info.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// Empties the folder open at `folder` (the descriptor is taken over and closed); stops with
// ECANCELED at the first entry after `cancelled` is raised.
int emptyFolder(int folder, FolderAccess access, const std::atomic<bool>* cancelled)
{
    DirectoryStream listing(folder, DirectoryStream::Descriptor::takeOver);
    if (!listing.isOpen())
        return listing.error();
    int firstError = 0;
    const auto note = [&firstError](int error) {
        if (firstError == 0)
            firstError = error;
    };
    while (const dirent* entry = listing.next()) {
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return ECANCELED;
        const char* name = entry->d_name;
        struct stat info {};
        if (fstatat(listing.fd(), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            note(errno);
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (const int error = openToOwner(listing.fd(), name, info, access)) {
                note(error);
                continue;
            }
            const int child = openat(listing.fd(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                note(errno);
                continue;
            }
            if (const int error = emptyFolder(child, access, cancelled)) {
                if (error == ECANCELED)
                    return error;
                note(error);
            }
            if (unlinkat(listing.fd(), name, AT_REMOVEDIR) != 0)
                note(errno);
        } else if (unlinkat(listing.fd(), name, 0) != 0) {
            note(errno);
        }
    }
    note(listing.error());
    return firstError;
}

} // namespace

bool isPseudoFileSystem(int folder)
{
    // Types the kernel headers do not all name.
    constexpr __fsword_t kConfigFs = 0x62656570;
    constexpr __fsword_t kFuseControl = 0x65735543;
    constexpr __fsword_t kMessageQueues = 0x19800202;
    static constexpr std::array<__fsword_t, 17> kinds{
        PROC_SUPER_MAGIC, SYSFS_MAGIC, DEVPTS_SUPER_MAGIC, CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,
        DEBUGFS_MAGIC, TRACEFS_MAGIC, SECURITYFS_MAGIC, PSTOREFS_MAGIC, BPF_FS_MAGIC, EFIVARFS_MAGIC,
        kConfigFs, BINFMTFS_MAGIC, kFuseControl, kMessageQueues, SELINUX_MAGIC, SMACK_MAGIC};
    struct statfs info {};
    return fstatfs(folder, &info) == 0 && std::find(kinds.cbegin(), kinds.cend(), info.f_type) != kinds.cend();
}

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
    return moveNoReplaceAt(AT_FDCWD, Paths::encoded(from).constData(), AT_FDCWD, Paths::encoded(to).constData());
}

int moveNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // The file system lacks no-replace renames. A hard link refuses a taken name by itself;
    // folders cannot be linked, so they are checked right before a plain rename.
    struct stat info {};
    if (fstatat(fromFolder, from, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode)) {
        if (linkat(fromFolder, from, toFolder, to, 0) != 0)
            return errno;
        if (unlinkat(fromFolder, from, 0) != 0) {
            const int error = errno;
            unlinkat(toFolder, to, 0);
            return error;
        }
        return 0;
    }
    if (fstatat(toFolder, to, &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

namespace {

int removeTreeWith(const QString& path, FolderAccess access, const std::atomic<bool>* cancelled = nullptr)
{
    const QByteArray bytes = Paths::encoded(path);
    struct stat info {};
    if (lstat(bytes.constData(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return unlink(bytes.constData()) == 0 ? 0 : errno;
    if (const int error = openToOwner(AT_FDCWD, bytes.constData(), info, access))
        return error;
    const int folder = open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return errno;
    const int error = emptyFolder(folder, access, cancelled);
    if (error == ECANCELED)
        return error;
    if (rmdir(bytes.constData()) != 0)
        return error ? error : errno;
    return error;
}

} // namespace

int removeTree(const QString& path, const std::atomic<bool>* cancelled)
{
    return removeTreeWith(path, FolderAccess::asItIs, cancelled);
}

int removeCreatedTree(const QString& path)
{
    return removeTreeWith(path, FolderAccess::openToOwner);
}

void tidyCreatedTree(const QString& path)
{
    if (const int error = removeCreatedTree(path))
        qWarning("Could not remove %s: %s", Paths::encoded(path).constData(), std::strerror(error));
}

} // namespace FileSystem
