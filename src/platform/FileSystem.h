#pragma once

#include <QString>

// The few disk operations every file service shares, built so that nothing is ever
// overwritten and no symbolic link is ever followed by a removal. Safe from any thread.
// Failures are returned as errno values; 0 means success.
namespace FileSystem {

// Whether anything occupies `path`, a dangling symbolic link included (lstat, not stat).
bool exists(const QString& path);

// The system's description of an errno value.
QString reason(int error);

// Moves `from` to `to` on the same volume, failing with EEXIST when `to` is taken. Across
// volumes it fails with EXDEV and leaves both places as they were.
int moveNoReplace(const QString& from, const QString& to);

// Removes `path` and, when it is a real folder, everything below it. A symbolic link is
// removed itself; the walk never enters one. A failure does not stop the walk: every removable
// entry goes, and the first failure is returned.
int removeTree(const QString& path);

} // namespace FileSystem
