#pragma once

#include "FileOpsNames.h"
#include "SingleFolderLift.h"
#include "platform/FileError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

// The small file services shared by the window model, the copy engine, the menus and the
// root view (the name rules are in FileOpsNames.h). Error lines read "<last path component>: <reason>"; callers join them with "\n".
namespace FileOps {

// Moves the items to the Trash, as a long job, and returns at once: a volume that stops
// answering holds the job, never the window. A locked item stays, with its line. Afterwards,
// on the main thread, it records the items that got there as one undo step, posts
// files-changed (always, also for an empty list) and hands `done` one error line per item that
// failed. Main thread.
void trash(const QStringList& paths, std::function<void(const QStringList& lines)> done);

// Removes the items for good, as a long job, and returns at once: a big tree takes its time
// off the main thread. A symbolic link is removed, never what it points to; a locked item
// stays, with its line, also one inside a folder removed, which keeps the folders that hold it
// (FileSystem::removeTree). Afterwards, on the main thread, it posts files-changed (always, also for
// an empty list) and hands `done` one error line per item that failed. Nothing is recorded for
// undo.
void deletePermanently(const QStringList& paths, std::function<void(const QStringList& lines)> done);

// --- archives (FileOpsArchives.cpp) -------------------------------------------------------
// Compresses `urls` (not empty) into a new ZIP archive in `folder`: one item under its own
// name, several inside one top folder named like the archive. Returns at once; `done` gets
// the archive's path, or none on failure, on the main thread after files-changed is posted.
void zip(const QStringList& urls, const QString& folder, std::function<void(const std::optional<QString>& archive)> done);

// What an extraction made: where its content is, with the move of the lift that failed if one
// did, and the entries of the archive that were left out (device nodes, sockets).
struct Extraction {
    SingleFolderLift::Result placed;
    QList<FileError> skipped;
};

// Extracts `archive` into a hidden folder beside it and, once everything is extracted, gives
// the content its name: the archive's name without its extension and then without a trailing
// ".tar", made free by uniqueURL at that moment; an archive whose content is one folder yields
// that folder under the name. Hidden folders beside it that an extraction no longer running
// left behind (killed, crashed) are removed first. Blocks: run it on a worker. None when the
// archive could not be fully extracted; nothing is then left behind.
[[nodiscard]] std::optional<Extraction> extractBeside(const QString& archive, const std::atomic<bool>& cancelled);

} // namespace FileOps
