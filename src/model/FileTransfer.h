#pragma once

#include "UndoAction.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class FileOperation;

// Copies or moves items into a folder in the background, one FileOperation and at most one
// progress panel per run. Moves within a volume are no-replace renames; everything else is
// a copy by our copier (then, for a move, the removal of the source). Nothing is ever
// overwritten; a cancelled or failed item leaves only what stood there before. A locked item
// is never moved (it gets a line), only copied; one inside a folder moved to another volume
// stays in the source, with the folders that hold it and its line.
namespace FileTransfer {

// One source item and the item made of it in the destination.
using Pair = UndoAction::MovedItem;
// Called on the main thread with the pairs and the error lines, both in source order.
using Done = std::function<void(const QList<Pair>& pairs, const QStringList& lines)>;

// Starts the job and returns at once; `done` is called at once, with nothing, when a move
// leaves no source to handle. Main thread.
void run(const QStringList& urls, const QString& dest, bool move, Done done);

// Moves each item from `to` back to `from`, its exact former path, as `run` moves (never
// replacing what stands there, which is an error line), with the same panel and cancel; the
// pairs handed to `done` read from where the item was to where it went back. Main thread.
void moveBack(const QList<Pair>& items, Done done);

// Whether two items lie on the same volume; two unreadable items count as the same.
// Blocks: never on the main thread (it reads the disk).
bool sameVolume(const QString& a, const QString& b);

// Called on the worker at every progress report of a copy, before the cancel check.
void setProgressProbeForTesting(std::function<void(FileOperation& op, const QString& source, qint64 copiedOfFile)> probe);

} // namespace FileTransfer
