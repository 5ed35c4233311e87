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
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QPointer>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    if (!m_place.isFolder())
        return;
    const QString target = FileOps::uniqueURL(Lang::text(QStringLiteral("Nova pasta")), m_place.url());
    if (mkdir(Paths::encoded(target).constData(), 0777) != 0) {
        setMessage(ErrorReasons::reason(errno));
        return;
    }
    TarrowUndo::record(UndoAction::create(target));
    insertAndRename(target, true);
}

void TarrowState::newTextFile()
{
    if (!m_place.isFolder())
        return;
    const QString target = FileOps::uniqueURL(Lang::text(QStringLiteral("Novo documento de texto")) + QStringLiteral(".txt"), m_place.url());
    // Exclusive: a name taken since uniqueURL looked, even by a dangling link, is not written.
    const int fd = ::open(Paths::encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        setMessage(Lang::text(QStringLiteral("Não foi possível criar o arquivo aqui.")));
        return;
    }
    close(fd);
    TarrowUndo::record(UndoAction::create(target));
    insertAndRename(target, false);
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
    const QStringList lines = FileOps::trash(urls);
    if (!lines.isEmpty())
        setMessage(lines.join(QLatin1Char('\n')));
}
