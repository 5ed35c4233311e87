// In-place rename of a window's model: what a rename starts on, and how a typed name is applied
// to one item or, with numbers, to several.
#include "TarrowState.h"

#include "ErrorReasons.h"
#include "FileOps.h"
#include "Icons.h"
#include "Lang.h"
#include "TarrowUndo.h"
#include "UndoAction.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/ItemAttributes.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

QString invalidNameText()
{
    return Lang::text(QStringLiteral("Esse nome não é válido."));
}

QString nameTakenText()
{
    return Lang::text(QStringLiteral("Já existe um item com esse nome nesta pasta."));
}

// 0 or the errno of the move; a locked item keeps its name.
int renameItem(const QString& from, const QString& to)
{
    if (const int refusal = ItemAttributes::lockRefusal(from))
        return refusal;
    return FileSystem::moveNoReplace(from, to);
}

} // namespace

void TarrowState::startRename()
{
    QList<FileItem> chosen;
    for (const FileItem& item : visibleItems()) {
        if (m_selection.contains(item.id))
            chosen.append(item);
    }
    m_rename->start(chosen);
}

void TarrowState::nameClicked(const FileItem& item, int clickCount)
{
    m_rename->nameClicked(item, clickCount, m_selection);
}

void TarrowState::finishRename(const FileItem& item, const std::optional<QString>& name)
{
    const std::optional<QList<FileItem>> many = m_rename->end(item);
    if (!many)
        return;
    if (name) {
        if (many->size() < 2)
            rename(item, *name);
        else
            renameMany(*many, *name);
    }
    if (m_rename->takeOwedReload())
        reload();
}

void TarrowState::rename(const FileItem& item, const QString& name)
{
    const QString trimmed = Text::trimBlanks(name);
    if (!FileOps::validName(trimmed)) {
        setMessage(invalidNameText());
        return;
    }
    // A name typed in another Unicode normal form is the same name; renaming would only swap
    // the bytes on disk and break every other program's reference to the file.
    if (Text::equal(trimmed, Paths::fileName(item.id)))
        return;
    const QString target = Paths::child(Paths::parent(item.id), trimmed);
    if (FileSystem::exists(target)) {
        setMessage(nameTakenText());
        return;
    }
    if (const int error = renameItem(item.id, target)) {
        setMessage(ErrorReasons::reason(error));
        return;
    }
    Icons::moved(item.id, target);
    TarrowUndo::record(UndoAction::rename(item.id, target));
    selectRevealing({target});
    reload();
}

void TarrowState::renameMany(const QList<FileItem>& items, const QString& name)
{
    const QString base = Text::baseName(Text::trimBlanks(name));
    if (!FileOps::validName(base)) {
        setMessage(invalidNameText());
        return;
    }
    QStringList lines;
    QList<UndoAction::MovedItem> done;
    QSet<QString> targets;
    int number = 0;
    for (const FileItem& item : items) {
        ++number;
        const QString extension = item.isFolder ? QString() : Text::extension(Paths::fileName(item.id));
        const QString newName = base + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')')
            + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
        const QString target = Paths::child(Paths::parent(item.id), newName);
        if (Text::equal(target, item.id))
            continue;
        if (FileSystem::exists(target)) {
            lines.append(newName + QStringLiteral(": ") + nameTakenText());
            continue;
        }
        if (const int error = renameItem(item.id, target)) {
            lines.append(ErrorReasons::line(FileError{item.id, error}));
            continue;
        }
        Icons::moved(item.id, target);
        done.append({item.id, target});
        targets.insert(target);
    }
    if (!done.isEmpty())
        TarrowUndo::record(UndoAction::move(done));
    selectRevealing(targets);
    if (!lines.isEmpty())
        setMessage(lines.join(QLatin1Char('\n')));
    reload();
}

void TarrowState::insertAndRename(const QString& path, bool isFolder)
{
    const FileItem item{path,
                        Paths::fileName(path),
                        isFolder,
                        isFolder ? -1 : 0,
                        m_rename->now(),
                        Lang::text(isFolder ? QStringLiteral("Pasta de arquivos") : QStringLiteral("Documento de texto"))};
    const bool listed = std::any_of(m_items.cbegin(), m_items.cend(), [&](const FileItem& listedItem) { return listedItem.id == path; });
    if (!listed)
        setItems(m_items + QList<FileItem>{item});
    selectRevealing({path});
    setRenaming(item);
}
