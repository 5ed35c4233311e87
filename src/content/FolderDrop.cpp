/*
 * Carries files dropped on a folder view into the folder the window shows. handle checks the
 * place, fixes the destination and passes the drop data to FileDropLoader. Once the paths arrive,
 * a background read job tests whether all of them share the destination's volume. transfer then
 * runs FileTransfer, moving or copying according to that answer, records one undo step and shows
 * any error lines on the window if the window still exists.
 */
#include "FolderDrop.h"

#include "model/FileDropLoader.h"
#include "model/FileTransfer.h"
#include "model/TarrowState.h"
#include "model/TarrowUndo.h"
#include "platform/LongJob.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include <algorithm>

namespace FolderDrop {

namespace {

void transfer(const QStringList& paths, const QString& dest, bool move, const QPointer<TarrowState>& window)
{
    FileTransfer::run(paths, dest, move, [window, move](const QList<FileTransfer::Pair>& pairs, const QStringList& lines) {
        if (!pairs.isEmpty()) {
            if (move) {
                // A move is undone from its from/to pairs; a copy only needs the paths of the new
                // copies.
                TarrowUndo::record(UndoAction::move(pairs));
            } else {
                QStringList copies;
                for (const FileTransfer::Pair& pair : pairs)
                    copies.append(pair.to);
                TarrowUndo::record(UndoAction::copy(copies));
            }
        }
        if (!lines.isEmpty() && window)
            window->setMessage(lines.join(QLatin1Char('\n')));
    });
}

} // namespace

bool handle(const QMimeData& data, TarrowState& state)
{
    if (!state.place().isFolder())
        return false;
    const QString dest = state.place().url();
    // A guarded pointer, so a message for a window closed in the meantime is dropped.
    QPointer<TarrowState> window(&state);
    FileDropLoader::urls(&data, &state, [window, dest](const QStringList& paths) {
        // Whether the drop moves depends on the items' volumes, which asks the disk.
        LongJob::create(LongJob::Kind::reads)->start(
            [paths, dest](const LongJob&) {
                return std::all_of(paths.begin(), paths.end(),
                                   [&dest](const QString& path) { return FileTransfer::sameVolume(path, dest); });
            },
            [window, paths, dest](const std::optional<bool>& sameVolume) { transfer(paths, dest, sameVolume.value_or(false), window); });
    });
    return true;
}

void answerDragOver(QDropEvent& event, bool takesDrops)
{
    if (takesDrops && event.mimeData()->hasUrls()) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
        return;
    }
    event.ignore();
}

void answerDrop(QDropEvent& event, TarrowState& state)
{
    if (!handle(*event.mimeData(), state)) {
        event.ignore();
        return;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
}

} // namespace FolderDrop
