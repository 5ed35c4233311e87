#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// The two attributes a user can switch on an item. Hidden: the name begins with "." or is
// listed, one name per line, in the ".hidden" file of the item's folder. Locked: no write bit
// is set. Blocks: never on the main thread (a device that stops answering holds the caller;
// OffMainThread checks it); safe from any other; failures are returned as errno values, 0 meaning success.
namespace ItemAttributes {

// The file in a folder that lists the names hidden there.
inline constexpr char kHiddenListName[] = ".hidden";

// The biggest ".hidden" that is rewritten. A change must carry every other line over, so the
// whole file is held while it is rewritten; a bigger one is no list a person keeps, and is
// refused rather than cut.
constexpr qint64 kHiddenRewriteLimit = qint64(64) << 20;

// The failure of a rewrite that waited seconds for another writer of the same list. Not an
// errno value (the lock's own EWOULDBLOCK would read "Resource temporarily unavailable"), so
// that its reason can say who is in the way.
constexpr int kHiddenListBusy = 0x10000;

// The names a folder's ".hidden" file lists, as bytes; empty when there is no such regular file.
// `folderFd` is open on the folder.
QSet<QByteArray> hiddenNames(int folderFd);

// Whether every item is hidden (false for none), reading each folder's ".hidden" once; a
// folder that cannot be read lists nothing.
bool areAllHidden(const QStringList& paths);
// False also when the item cannot be read.
bool isLocked(const QString& path);
// Whether an item whose mode (st_mode) is `mode` is locked.
bool isLocked(mode_t mode);

// Adds the items' names to their folders' ".hidden" files or takes them out: one read and one
// rewrite per folder, however many of its items change. Every other byte of the file stays as
// it was: other lines, blank lines, a last line without its line feed, names that are not
// UTF-8. A ".hidden" that is a symbolic link or not a regular file is left alone (a write
// through a link would replace the file it points to), and so is one too big to hold (EFBIG)
// and a name holding a line feed, which the file cannot express. Only the first MiB of a list
// is read for the hidden set: a name that would land past it is refused too (EFBIG) rather
// than listed where it hides nothing. A folder's list is rewritten by one writer at a time, also
// across processes (a lock on the folder itself, which the rename of a new list leaves in
// place); one kept locked by another for seconds fails with kHiddenListBusy, and a rewrite waiting
// on one folder holds no other folder's. The new list keeps the old one's mode, owner and
// group, as far as the writer may give them (root always). One errno value per path, in the
// order given.
[[nodiscard]] QList<int> setHidden(const QStringList& paths, bool hidden);

// Locking clears every write bit and remembers on the item, in an extended attribute that a
// restart, a move and a copy keep, the ones it cleared; unlocking gives those back. Where
// nothing was remembered (a file system without extended attributes, an item made read-only by
// other means) unlocking gives the write bits the umask lets new items have, the owner's at
// least. A symbolic link is never changed (a mode change would reach its target): ENOTSUP.
[[nodiscard]] int setLocked(const QString& path, bool locked);

// EPERM for a locked item, 0 for any other: the program's own changes of an item (trash,
// deletion, rename, move) refuse a locked one with the reason the system's own lock gives.
[[nodiscard]] int lockRefusal(const QString& path);

} // namespace ItemAttributes
