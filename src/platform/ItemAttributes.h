#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// The two attributes a user can switch on an item. Hidden: the name begins with "." or is
// listed, one name per line, in the ".hidden" file of the item's folder. Locked: no write bit
// is set. Safe from any thread; failures are returned as errno values, 0 meaning success.
namespace ItemAttributes {

// The names a folder's ".hidden" file lists, as bytes; empty when there is no such regular file.
// `folderFd` is open on the folder.
QSet<QByteArray> hiddenNames(int folderFd);

// False also when the item cannot be read.
bool isHidden(const QString& path);
bool isLocked(const QString& path);

// Adds the item's name to its folder's ".hidden" file or takes it out, keeping every other
// line. A ".hidden" that is a symbolic link or not a regular file is left alone (a write
// through a link would replace the file it points to), and so is a name holding a line feed,
// which the file cannot express.
[[nodiscard]] int setHidden(const QString& path, bool hidden);

// Locking clears every write bit; unlocking gives the owner the write bit back. A symbolic
// link is never changed (a mode change would reach its target): ENOTSUP.
[[nodiscard]] int setLocked(const QString& path, bool locked);

} // namespace ItemAttributes
