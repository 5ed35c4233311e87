#include "FileOps.h"

#include "TarrowUndo.h"
#include "UndoAction.h"

#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/LongJob.h"
#include "platform/Notifications.h"
#include "platform/Queues.h"
#include "platform/Trash.h"

namespace FileOps {

QStringList trash(const QStringList& paths)
{
    QStringList lines;
    QList<UndoAction::TrashedItem> done;
    for (const QString& path : paths) {
        const Trash::Outcome outcome = Trash::moveToTrash(path);
        if (outcome.error)
            lines.append(FileError{path, outcome.error}.line());
        else
            done.append({path, outcome.trashed});
    }
    if (!done.isEmpty())
        TarrowUndo::record(UndoAction::trash(done));
    Notifications::shared().postFilesChanged();
    return lines;
}

void deletePermanently(const QStringList& paths, std::function<void(const QStringList& lines)> done)
{
    LongJob::create()->start([paths, done = std::move(done)](const LongJob& job) {
        QStringList lines;
        for (const QString& path : paths) {
            // A quit stops the removal; what is gone by then stays gone.
            if (job.isCancelled())
                return;
            if (const int error = FileSystem::removeTree(path, &job.cancelFlag()))
                lines.append(FileError{path, error}.line());
        }
        Queues::onMain([lines, done] {
            Notifications::shared().postFilesChanged();
            if (done)
                done(lines);
        });
    });
}

} // namespace FileOps
