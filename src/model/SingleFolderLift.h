#pragma once

#include "platform/FileError.h"

#include <QString>

#include <optional>

// Gives an extraction its place once it is complete. An archive whose content is one folder
// yields that folder under the extraction folder's name, instead of a folder within a folder.
// Resource-fork folders ("__MACOSX") and dot-files do not count as content; only a real
// folder, not a link to one, is lifted. Blocks on the disk: run it on the extraction's worker.
namespace SingleFolderLift {

struct Result {
    // Where the extracted content is now.
    QString folder;
    // The move that failed, if one did.
    std::optional<FileError> failure;
};

// Moves the content of the hidden folder `staging`, where an archive was fully extracted, to a
// free form of `name` beside it (FileOps::uniqueURL), chosen at the move itself, which never
// replaces: the single top folder when there is one, else the staging folder itself. Whatever
// the lift leaves in the staging folder goes with it. When no move can be made the content
// stays in the staging folder, and the result names that folder and the failure.
Result apply(const QString& staging, const QString& name);

} // namespace SingleFolderLift
