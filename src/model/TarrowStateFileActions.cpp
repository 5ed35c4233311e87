// The everyday file actions of a window: new folder, new text document, copy, cut, paste,
// copy path, show in the file manager, delete.
#include "TarrowState.h"

#include "ErrorReasons.h"
#include "FileClipboard.h"
#include "FileOps.h"
#include "FileTransfer.h"
#include "Lang.h"
#include "Places.h"
#include "TarrowUndo.h"
#include "platform/DesktopFileManager.h"
#include "platform/LongJob.h"
#include "platform/Paths.h"

#include <QPointer>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a new folder or text document came to: where it is, or the errno that kept it from being.
struct Creation {
    QString target;
    int error = 0;
};

// Makes an empty folder or text file under the first free form of `name` in `folder`.
// Exclusive: a name taken since uniqueURL looked, even by a dangling link, is never written;
// the next free one is looked for then, so two new items made at once both come to be.
Creation made(const QString& name, const QString& folder, bool isFolder)
{
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QString target = FileOps::uniqueURL(name, folder);
        const QByteArray bytes = Paths::encoded(target);
        int error = 0;
        if (isFolder) {
            if (mkdir(bytes.constData(), 0777) != 0)
                error = errno;
        } else {
            const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0)
                error = errno;
            else
                close(fd);
        }
        if (error != EEXIST)
            return {target, error};
    }
    return {QString(), EEXIST};
}

QStringList idsOf(const QList<FileItem>& items)
{
    QStringList ids;
    for (const FileItem& item : items)
        ids << item.id;
    return ids;
}

} // namespace

void TarrowState::newFolder()
{
    createItem(true);
}

void TarrowState::newTextFile()
{
    createItem(false);
}

void TarrowState::createItem(bool isFolder)
{
    if (!m_place.isFolder())
        return;
    const QString name = isFolder ? Lang::text(QStringLiteral("Nova pasta"))
                                  : Lang::text(QStringLiteral("Novo documento de texto")) + QStringLiteral(".txt");
    const QString folder = m_place.url();
    const Place place = m_place;
    const QPointer<TarrowState> self(this);
    const std::shared_ptr<LongJob> job = LongJob::create();
    // Not bound to the window: an item made as the window went must still be recorded.
    job->start([name, folder, isFolder](const LongJob&) { return made(name, folder, isFolder); },
               [self, job, place, isFolder](const std::optional<Creation>& creation) {
                   if (creation && creation->error == 0)
                       TarrowUndo::record(UndoAction::create(creation->target));
                   if (!self)
                       return;
                   if (!creation || creation->error != 0) {
                       if (!isFolder)
                           self->setMessage(Lang::text(QStringLiteral("Não foi possível criar o arquivo aqui.")));
                       else
                           self->setMessage(creation ? ErrorReasons::reason(creation->error) : job->error());
                       return;
                   }
                   // Named in place only where it was made: a window that went elsewhere
                   // meanwhile finds the item there when it comes back.
                   if (self->m_place == place)
                       self->insertAndRename(creation->target, isFolder);
               });
}

void TarrowState::copySelection(bool cut)
{
    const QStringList urls = idsOf(selectedItems());
    if (urls.isEmpty())
        return;
    FileClipboard::writeItems(urls, cut);
}

void TarrowState::paste()
{
    if (!m_place.isFolder())
        return;
    const FileClipboard::Contents contents = FileClipboard::contents();
    if (contents.urls.isEmpty())
        return;
    const bool cut = contents.cut;
    const QPointer<TarrowState> self(this);
    FileTransfer::run(contents.urls, m_place.url(), cut, [self, cut](const QList<FileTransfer::Pair>& pairs, const QStringList& lines) {
        QStringList targets;
        for (const FileTransfer::Pair& pair : pairs)
            targets << pair.to;
        // Recorded also when the window has closed meanwhile: the change happened all the same.
        if (cut) {
            FileClipboard::clear();
            if (!pairs.isEmpty())
                TarrowUndo::record(UndoAction::move(pairs));
        } else if (!pairs.isEmpty()) {
            TarrowUndo::record(UndoAction::copy(targets));
        }
        if (!self)
            return;
        self->selectRevealing(QSet<QString>(targets.cbegin(), targets.cend()));
        if (!lines.isEmpty())
            self->setMessage(lines.join(QLatin1Char('\n')));
    });
}

void TarrowState::copyPath()
{
    const QStringList selected = idsOf(selectedItems());
    QString text;
    if (!selected.isEmpty())
        text = selected.join(QLatin1Char('\n'));
    else if (m_place.isFolder())
        text = m_place.url();
    FileClipboard::writeText(text);
}

void TarrowState::openInFinder()
{
    const QList<FileItem> selected = selectedItems();
    if (!selected.isEmpty())
        DesktopFileManager::showFolder(Paths::parent(selected.first().id));
    else
        DesktopFileManager::showFolder(m_place.isFolder() ? m_place.url() : Places::home());
}

void TarrowState::deleteSelection(bool permanently)
{
    const QStringList urls = idsOf(selectedItems());
    if (urls.isEmpty())
        return;
    if (permanently) {
        setConfirmDelete(urls);
        return;
    }
    const QPointer<TarrowState> self(this);
    FileOps::trash(urls, [self](const QStringList& lines) {
        if (self && !lines.isEmpty())
            self->setMessage(lines.join(QLatin1Char('\n')));
    });
}
