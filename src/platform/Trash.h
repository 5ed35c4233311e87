#pragma once

#include <QString>

// Pelmora's own writer of the freedesktop.org Trash: the home trash under $XDG_DATA_HOME,
// and on other volumes $topdir/.Trash/$uid (only when .Trash is a sticky folder, not a
// link) or else $topdir/.Trash-$uid. Items never leave their volume and are never erased:
// when no trash can take an item, trashing it fails. An item reached through a linked folder
// goes to the trash of the volume it really lies on, and its recorded Path is its real path; a
// name too long to carry the info file's suffix is shortened inside the trash only; a mount
// point is refused (EBUSY). Blocks: never on the main thread (a device that stops answering holds
// the caller; OffMainThread checks it); safe from any other.
namespace Trash {

struct Outcome {
    QString trashed; // where the item now is, inside the trash's files folder
    int error = 0;   // errno; 0 on success
};

[[nodiscard]] Outcome moveToTrash(const QString& path);

// Moves a trashed item back to `original` without replacing anything there, then removes
// its .trashinfo. Returns the errno of the move; 0 on success.
[[nodiscard]] int restore(const QString& trashed, const QString& original);

} // namespace Trash
