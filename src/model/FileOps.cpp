#include "FileOps.h"

#include "TarrowUndo.h"
#include "UndoAction.h"

#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/LongJob.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"
#include "platform/Queues.h"
#include "platform/Text.h"
#include "platform/Trash.h"

namespace FileOps {

QString uniqueURL(const QString& name, const QString& folder)
{
    QString candidate = Paths::child(folder, name);
    if (!FileSystem::exists(candidate))
        return candidate;
    const QString base = Text::baseName(name);
    const QString extension = Text::extension(name);
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    for (qint64 number = 2;; ++number) {
        candidate = Paths::child(folder, base + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')') + suffix);
        if (!FileSystem::exists(candidate))
            return candidate;
    }
}

bool validName(const QString& name)
{
    const QString trimmed = Text::trimBlanks(name);
    return !trimmed.isEmpty() && !trimmed.contains(QLatin1Char('/')) && !trimmed.contains(QLatin1Char(':'))
        && trimmed != QLatin1String(".") && trimmed != QLatin1String("..");
}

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
