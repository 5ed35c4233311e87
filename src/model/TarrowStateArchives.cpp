// Compressing a window's selection and extracting an archive beside itself.
#include "TarrowState.h"

#include "ErrorReasons.h"
#include "FileOps.h"
#include "Lang.h"
#include "SingleFolderLift.h"
#include "TarrowUndo.h"
#include "platform/LongJob.h"
#include "platform/Notifications.h"

#include <QPointer>

// Runs only in a folder place. The selected ids are gathered in listing order, and nothing is
// zipped when none are selected.
void TarrowState::zipSelection()
{
    if (!m_place.isFolder())
        return;
    QStringList urls;
    for (const FileItem& item : selectedItems())
        urls << item.id;
    if (urls.isEmpty())
        return;
    // The zip callback can arrive after this model is destroyed. The QPointer is then null and the
    // callback does nothing.
    const QPointer<TarrowState> self(this);
    FileOps::zip(urls, m_place.url(), [self](const std::optional<QString>& archive) {
        if (!self)
            return;
        // On success, the new archive becomes the revealed selection. Otherwise only the failure
        // message is set.
        if (archive)
            self->selectRevealing({*archive});
        else
            self->setMessage(Lang::text(QStringLiteral("Não foi possível compactar.")));
    });
}

void TarrowState::extract(const QString& archive)
{
    // Loading stays on until the job reports. It is cleared only if the window still exists.
    setLoading(true);
    const QPointer<TarrowState> self(this);
    // Not bound to the window: a folder finished as the window went must still be recorded.
    LongJob::create()->start(
               [archive](const LongJob& job) { return FileOps::extractBeside(archive, job.cancelFlag()); },
               [self](const std::optional<std::optional<FileOps::Extraction>>& outcome) {
                   // An empty outer value (the job gave no result) and an empty inner value
                   // (extraction failed) both end up as failure here.
                   const std::optional<FileOps::Extraction> extracted = outcome.value_or(std::nullopt);
                   if (self)
                       self->setLoading(false);
                   // Recorded also when the window has closed: the folder is there all the same.
                   if (extracted)
                       TarrowUndo::record(UndoAction::create(extracted->placed.folder));
                   // Posted on every outcome, even after the window has closed.
                   Notifications::shared().postFilesChanged();
                   if (!self)
                       return;
                   if (!extracted) {
                       self->setMessage(Lang::text(QStringLiteral("Não foi possível extrair este arquivo.")));
                       return;
                   }
                   // The window goes to the new folder first. Any skipped items and a placement
                   // failure then become one message, one line each.
                   self->go(Place::folder(extracted->placed.folder));
                   QStringList lines;
                   for (const FileError& left : extracted->skipped)
                       lines << ErrorReasons::line(left);
                   if (extracted->placed.failure)
                       lines << ErrorReasons::line(*extracted->placed.failure);
                   if (!lines.isEmpty())
                       self->setMessage(lines.join(QLatin1Char('\n')));
               });
}

const QSet<QString>& TarrowState::archiveExtensions()
{
    // A function-local static, built once on first use and shared by every window.
    static const QSet<QString> extensions{QStringLiteral("zip"), QStringLiteral("tar"), QStringLiteral("gz"),
        QStringLiteral("tgz"), QStringLiteral("bz2"), QStringLiteral("xz"), QStringLiteral("tbz")};
    return extensions;
}
