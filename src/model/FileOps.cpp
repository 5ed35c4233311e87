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
            QList<FileError> failures;
            for (const QString& path : paths) {
                // A quit stops the removal; what is gone by then stays gone.
                if (job.isCancelled())
                    break;
                if (const int refusal = ItemAttributes::lockRefusal(path)) {
                    failures.append(FileError{path, refusal});
                    continue;
                }
                for (const FileSystem::RemovalFailure& failure : FileSystem::removeTree(path, &job.cancelFlag()))
                    failures.append(FileError{failure.path, failure.error});
            }
            return failures;
        },
        [job, done = std::move(done)](const std::optional<QList<FileError>>& failures) {
            // Only a quit cancels a removal, and it leaves nobody to tell.
            if (job->isCancelled())
                return;
            Notifications::shared().postFilesChanged();
            if (!done)
                return;
            // Worded here, in the language of the moment they are shown.
            QStringList lines;
            if (!failures)
                lines.append(job->error());
            for (const FileError& failure : failures.value_or(QList<FileError>{}))
                lines.append(ErrorReasons::line(failure));
            done(lines);
        });
}

} // namespace FileOps
