#pragma once

#include "platform/FileError.h"

#include <QString>

#include <optional>

// An archive whose content is one folder yields that folder under the extraction folder's
// name, instead of a folder within a folder. Resource-fork folders ("__MACOSX") and dot-files
// do not count as content; only a real folder, not a link to one, is lifted. Blocks on the
// disk: run it on the extraction's worker.
namespace SingleFolderLift {

struct Result {
    // Where the extracted content is now.
    QString folder;
    // The step after the first move that failed, if one did.
    std::optional<FileError> failure;
};

// Lifts the single top folder of the freshly extracted folder `dest` through a hidden folder
// beside it. Whatever fails, the content ends where the user sees it: in `dest` as extracted,
// or under a visible name beside it; it is left in the hidden folder only when it cannot be
// moved at all, and the result then names that folder.
Result apply(const QString& dest);

} // namespace SingleFolderLift
