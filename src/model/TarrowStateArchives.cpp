// Compressing a window's selection and extracting an archive beside itself.
#include "TarrowState.h"

#include "FileOps.h"
#include "Lang.h"
#include "SingleFolderLift.h"
#include "TarrowUndo.h"
#include "platform/Archives.h"
#include "platform/LongJob.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"
#include "platform/Queues.h"
#include "platform/Text.h"

#include <QPointer>

namespace {

// The extraction folder's name: the archive's name without its extension and then without
// a trailing ".tar", so "dados.tar.gz" and "dados.tgz" both give "dados". The ".tar" test is
// case-sensitive: "backup.TAR.GZ" gives "backup.TAR".
QString extractionName(const QString& archiveName)
{
    const QString name = Text::baseName(archiveName);
    const QString tar = QStringLiteral(".tar");
    // An archive named ".tar.gz" would leave no name at all.
    if (name.endsWith(tar) && name.size() > tar.size())
        return name.chopped(tar.size());
    return name;
}

} // namespace

void TarrowState::zipSelection()
{
    if (!m_place.isFolder())
        return;
    QStringList urls;
    for (const FileItem& item : selectedItems())
        urls << item.id;
    if (urls.isEmpty())
        return;
    const QPointer<TarrowState> self(this);
    FileOps::zip(urls, m_place.url(), [self](const std::optional<QString>& archive) {
        if (!self)
            return;
        if (archive)
            self->setSelection({*archive});
        else
            self->setMessage(Lang::text(QStringLiteral("Não foi possível compactar.")));
    });
}

void TarrowState::extract(const QString& archive)
{
    const QString parent = Paths::parent(archive);
    const QString dest = FileOps::uniqueURL(extractionName(Paths::fileName(archive)), parent);
    const bool zip = Text::extension(Paths::fileName(archive)).toLower() == QLatin1String("zip");
    setLoading(true);
    const QPointer<TarrowState> self(this);
    LongJob::create()->start([self, archive, dest, zip](const LongJob& job) {
        const bool ok = Archives::extract(archive, dest, zip, job.cancelFlag());
        const SingleFolderLift::Result lifted = ok ? SingleFolderLift::apply(dest) : SingleFolderLift::Result{dest, std::nullopt};
        Queues::onMain([self, ok, lifted] {
            if (self)
                self->setLoading(false);
            // Recorded also when the window has closed: the folder is there all the same.
            if (ok)
                TarrowUndo::record(UndoAction::create(lifted.folder));
            Notifications::shared().postFilesChanged();
            if (!self)
                return;
            if (!ok) {
                self->setMessage(Lang::text(QStringLiteral("Não foi possível extrair este arquivo.")));
                return;
            }
            self->go(Place::folder(lifted.folder));
            if (lifted.failure)
                self->setMessage(lifted.failure->line());
        });
    });
}

const QSet<QString>& TarrowState::archiveExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("zip"), QStringLiteral("tar"), QStringLiteral("gz"),
        QStringLiteral("tgz"), QStringLiteral("bz2"), QStringLiteral("xz"), QStringLiteral("tbz")};
    return extensions;
}
