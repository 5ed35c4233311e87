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

namespace {

// What a trash job did: the items that got there and the ones that did not, in the order given.
struct Trashing {
    QList<UndoAction::TrashedItem> trashed;
    QList<FileError> failures;
};

QStringList linesOf(const QList<FileError>& failures)
{
    QStringList lines;
    for (const FileError& failure : failures)
        lines.append(ErrorReasons::line(failure));
    return lines;
}

} // namespace

void trash(const QStringList& paths, std::function<void(const QStringList& lines)> done)
{
    const std::shared_ptr<LongJob> job = LongJob::create();
    job->start(
        [paths](const LongJob& job) {
            Trashing trashing;
            for (const QString& path : paths) {
                // A quit stops between items; what is in the Trash by then stays there.
                if (job.isCancelled())
                    break;
                const int refusal = ItemAttributes::lockRefusal(path);
                const Trash::Outcome outcome = refusal ? Trash::Outcome{{}, refusal} : Trash::moveToTrash(path);
                if (outcome.error)
                    trashing.failures.append(FileError{path, outcome.error});
                else
                    trashing.trashed.append({path, outcome.trashed});
            }
            return trashing;
        },
        [job, done = std::move(done)](const std::optional<Trashing>& trashing) {
            if (job->isCancelled())
                return;
            if (trashing && !trashing->trashed.isEmpty())
                TarrowUndo::record(UndoAction::trash(trashing->trashed));
            Notifications::shared().postFilesChanged();
            if (done)
                done(trashing ? linesOf(trashing->failures) : QStringList{job->error()});
        });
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
                // The removal itself keeps a locked item, the selected one as those inside it.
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
