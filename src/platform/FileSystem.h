#pragma once

#include <QList>
#include <QString>

#include <atomic>

// The few disk operations every file service shares, built so that nothing is ever
// overwritten and no symbolic link is ever followed by a removal. Blocks: never on the main thread (a device that
// stops answering holds the caller; OffMainThread checks it); safe from any other.
// Failures are returned as errno values; 0 means success.
namespace FileSystem {

// Whether anything occupies `path`, a dangling symbolic link included (lstat, not stat).
bool exists(const QString& path);

// Whether the folder open at `folder` lies on a kernel view rather than on files: proc, sysfs,
// devpts, cgroup and cgroup2, debugfs, tracefs, securityfs, pstore, bpf, efivarfs, configfs,
// binfmt_misc, fusectl, mqueue, SELinux and Smack. Told by the file system's type, so a bind
// mount of /proc under a home folder is recognised as well as /proc itself. Walks and counts
// never go into these: /proc alone holds a view of every process, /proc/kcore claims the whole
// address space, and /proc/self/root leads back to "/".
bool isPseudoFileSystem(int folder);

// Moves `from` to `to` on the same volume, failing with EEXIST when `to` is taken. Across
// volumes it fails with EXDEV and leaves both places as they were.
[[nodiscard]] int moveNoReplace(const QString& from, const QString& to);
// The same move between entries of open folders (AT_FDCWD for paths).
[[nodiscard]] int moveNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to);

// What a removal left in place: the entry and the errno value that tells why.
struct RemovalFailure {
    QString path;
    int error = 0;
};

// Removes `path` and, when it is a real folder, everything below it. A symbolic link is
// removed itself; the walk never enters one. Nor does it enter another mount: a file system
// mounted inside the tree, or a bind mount of a folder or a file, stays with all it shows, and
// is named with EBUSY. A locked item (no write bit; ItemAttributes) stays wherever it lies, a
// locked folder with all it holds, and so does an item the kernel keeps (immutable,
// append-only): each is named with EPERM. The folders that lead to what stays stay without a
// failure of their own. A top that is itself a mount point is not entered, and a locked top is
// not removed. Any other failure does not stop the walk: every removable entry goes, and the
// first such failure is given for `path`, before the entries left in place in the order of
// their paths. Nothing given means everything went. Raising
// `cancelled` stops the walk at its next entry with ECANCELED for `path` alone, what was removed
// by then staying removed.
[[nodiscard]] QList<RemovalFailure> removeTree(const QString& path, const std::atomic<bool>* cancelled = nullptr);

// Removes a tree this program created itself, like removeTree, and gives each of its folders
// owner access before emptying it: a copy or an extraction sets a read-only folder's mode once
// its contents are in, and that must not keep the program from taking its own work back. Its
// locked items are copies the program made, and go with the rest.
[[nodiscard]] QList<RemovalFailure> removeCreatedTree(const QString& path, const std::atomic<bool>* cancelled = nullptr);

// Tidies away what a failed or finished job created for itself (a staging folder, a temporary
// archive, a half-extracted folder), like removeCreatedTree. Nobody is shown such a failure,
// so it is logged with the path and the reason rather than lost; a stop by `cancelled` is no
// failure.
void tidyCreatedTree(const QString& path, const std::atomic<bool>* cancelled = nullptr);

} // namespace FileSystem
