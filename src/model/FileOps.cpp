#include "FileOps.h"

#include "ErrorReasons.h"
#include "TarrowUndo.h"
#include "UndoAction.h"

#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/ItemAttributes.h"
#include "platform/LongJob.h"
#include "platform/Notifications.h"
#include "platform/Trash.h"

namespace FileOps {

QStringList trash(const QStringList& paths)
{
    QStringList lines;
    QList<UndoAction::TrashedItem> done;
    for (const QString& path : paths) {
        const int refusal = ItemAttributes::lockRefusal(path);
        const Trash::Outcome outcome = refusal ? Trash::Outcome{{}, refusal} : Trash::moveToTrash(path);
        if (outcome.error)
            lines.append(ErrorReasons::line(FileError{path, outcome.error}));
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
    const std::shared_ptr<LongJob> job = LongJob::create();
    job->start(
        [paths](const LongJob& job) {
            QStringList lines;
            for (const QString& path : paths) {
                // A quit stops the removal; what is gone by then stays gone.
                if (job.isCancelled())
                    break;
                if (const int refusal = ItemAttributes::lockRefusal(path)) {
                    lines.append(ErrorReasons::line(FileError{path, refusal}));
                    continue;
                }
                for (const FileSystem::RemovalFailure& failure : FileSystem::removeTree(path, &job.cancelFlag()))
                    lines.append(ErrorReasons::line(FileError{failure.path, failure.error}));
            }
            return lines;
        },
        [job, done = std::move(done)](const std::optional<QStringList>& lines) {
            // Only a quit cancels a removal, and it leaves nobody to tell.
            if (job->isCancelled())
                return;
            Notifications::shared().postFilesChanged();
            if (done)
                done(lines ? *lines : QStringList{job->error()});
        });
}

} // namespace FileOps
