/*
 * Implements the shared disk operations: a test of a folder's file system type against a fixed
 * list, an existence test, a move that refuses to replace, and tree removal. Both removals share
 * one helper that first checks the top item itself, then hands a folder's contents to TreeEmptying
 * and turns the entries it left into failures with full paths. moveNoReplace is the path form of
 * moveNoReplaceAt, and the public path functions first check that they run off the main thread.
 */
#include "FileSystem.h"

#include "FileDescriptor.h"
#include "MountBoundary.h"
#include "OffMainThread.h"
#include "Paths.h"
#include "TreeEmptying.h"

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
    // The f_type that statfs reports for the folder is compared with each listed value; a failed
    // fstatfs counts as not a kernel view.
    return fstatfs(folder, &info) == 0 && std::find(kinds.cbegin(), kinds.cend(), info.f_type) != kinds.cend();
}

bool exists(const QString& path)
{
    OffMainThread::check("FileSystem::exists");
    struct stat info {};
    return lstat(Paths::encoded(path).constData(), &info) == 0;
}

int moveNoReplace(const QString& from, const QString& to)
{
    OffMainThread::check("FileSystem::moveNoReplace");
    return moveNoReplaceAt(AT_FDCWD, Paths::encoded(from).constData(), AT_FDCWD, Paths::encoded(to).constData());
}

int moveNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to)
{
    // RENAME_NOREPLACE makes the kernel refuse a taken name with EEXIST. EINVAL is read as the
    // file system lacking the flag, and every other errno is returned as it is.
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
        // linkat itself fails with EEXIST when `to` is taken, so the test and the creation are one
        // step.
        if (linkat(fromFolder, from, toFolder, to, 0) != 0)
            return errno;
        // Both names now lead to the item; when the old name cannot be removed, the new link is
        // taken away again so the item does not stay in two places, and the unlink's errno is
        // returned.
        if (unlinkat(fromFolder, from, 0) != 0) {
            const int error = errno;
            unlinkat(toFolder, to, 0);
            return error;
        }
        return 0;
    }
    // fstatat succeeds when anything, a dangling link included, stands at `to`, and that gives
    // EEXIST.
    if (fstatat(toFolder, to, &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

namespace {

// `access` decides whether locked items are kept or opened to the owner before emptying. Every
// failure met before the walk names only `path`, as a single RemovalFailure.
QList<RemovalFailure> removeTreeWith(const QString& path, TreeEmptying::Access access, const std::atomic<bool>* cancelled)
{
    const QByteArray bytes = Paths::encoded(path);
    struct statx info {};
    if (const int error = MountBoundary::read(AT_FDCWD, bytes.constData(), info))
        return {{path, error}};
    // A top that TreeEmptying keeps for this access is refused with EPERM before anything is
    // removed.
    if (TreeEmptying::keeps(access, info))
        return {{path, EPERM}};
    // Anything but a folder, a symbolic link included, goes with a single unlink.
    if (!S_ISDIR(info.stx_mode))
        return unlink(bytes.constData()) == 0 ? QList<RemovalFailure>() : QList<RemovalFailure>{{path, errno}};
    {
        // Looked at before its mode is touched: a mount point selected itself is not entered.
        const FileDescriptor top(open(bytes.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!top.valid())
            return {{path, errno}};
        // The O_PATH descriptor closes at the end of this block, before the folder is opened again
        // for reading.
        if (MountBoundary::isMountRoot(top.get()))
            return {{path, EBUSY}};
    }
    // With openToOwner this gives the top folder owner access so that it can be listed and
    // emptied; a failure here ends the removal with `path` alone.
    if (const int error = TreeEmptying::openToOwner(AT_FDCWD, bytes.constData(), info.stx_mode, access))
        return {{path, error}};
    const int folder = open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return {{path, errno}};
    TreeEmptying emptying(access, cancelled);
    int error = emptying.run(folder);
    // A stop reports `path` alone, even when entries were already left in place by then.
    if (error == ECANCELED)
        return {{path, error}};
    QList<RemovalFailure> failures;
    for (const TreeEmptying::Left& left : emptying.left())
        failures.append({Paths::child(path, Paths::decoded(left.path)), left.error});
    // Sorted by encoded bytes, so names that are not valid UTF-8 still order by their raw paths.
    std::sort(failures.begin(), failures.end(),
              [](const RemovalFailure& a, const RemovalFailure& b) { return Paths::encoded(a.path) < Paths::encoded(b.path); });
    // A folder that still holds an entry left in place cannot go, and that entry has said why.
    if (failures.isEmpty() && rmdir(bytes.constData()) != 0 && error == 0)
        error = errno;
    // Prepended so that the failure for `path` comes first: a walk error EIO with two kept items
    // gives path with EIO, then the two items in path order.
    if (error)
        failures.prepend({path, error});
    return failures;
}

} // namespace

QList<RemovalFailure> removeTree(const QString& path, const std::atomic<bool>* cancelled)
{
    OffMainThread::check("FileSystem::removeTree");
    return removeTreeWith(path, TreeEmptying::Access::asItIs, cancelled);
}

QList<RemovalFailure> removeCreatedTree(const QString& path, const std::atomic<bool>* cancelled)
{
    OffMainThread::check("FileSystem::removeCreatedTree");
    return removeTreeWith(path, TreeEmptying::Access::openToOwner, cancelled);
}

void tidyCreatedTree(const QString& path, const std::atomic<bool>* cancelled)
{
    // ECANCELED is passed over because a stop is no failure to log.
    for (const RemovalFailure& failure : removeCreatedTree(path, cancelled)) {
        if (failure.error != ECANCELED)
            qWarning("Could not remove %s: %s", Paths::encoded(failure.path).constData(), std::strerror(failure.error));
    }
}

} // namespace FileSystem
