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
#include "platform/LongJob.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <QPointer>

#include <cerrno>

namespace {

QString invalidNameText()
{
    return Lang::text(QStringLiteral("Esse nome não é válido."));
}

QString nameTakenText()
{
    return Lang::text(QStringLiteral("Já existe um item com esse nome nesta pasta."));
}

// 0 or the errno of the move: EEXIST when the name is taken; a locked item keeps its name.
int renameItem(const QString& from, const QString& to)
{
    if (FileSystem::exists(to))
        return EEXIST;
    if (const int refusal = ItemAttributes::lockRefusal(from))
        return refusal;
    return FileSystem::moveNoReplace(from, to);
}

// One item of a numbered rename that kept its name: the name it was to take, and why not.
struct Refusal {
    QString newName;
    FileError error;
};

// What a numbered rename did, in the order of its items.
struct Renaming {
    QList<UndoAction::MovedItem> moved;
    // The keys of their custom icons, before and after.
    QList<std::pair<QString, QString>> movedIcons;
    QList<Refusal> refusals;
};

Renaming renameAll(const QList<UndoAction::MovedItem>& moves, const LongJob& job)
{
    Renaming renaming;
    for (const UndoAction::MovedItem& move : moves) {
        // A quit stops between items; what has its new name by then keeps it.
        if (job.isCancelled())
            break;
        if (const int error = renameItem(move.from, move.to)) {
            renaming.refusals.append({Paths::fileName(move.to), FileError{move.from, error}});
        } else {
            renaming.moved.append(move);
            renaming.movedIcons.append({Icons::keyOf(move.from), Icons::keyOf(move.to)});
        }
    }
    return renaming;
}

// The line of an item that kept its name.
QString lineOf(const Refusal& refusal)
{
    if (refusal.error.code == EEXIST)
        return refusal.newName + QStringLiteral(": ") + nameTakenText();
    return ErrorReasons::line(refusal.error);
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
    const QString from = item.id;
    const QString target = Paths::child(Paths::parent(from), trimmed);
    // A selection the user makes while the rename runs (a click that ended it) stays his.
    const Place place = m_place;
    const QSet<QString> selected = m_selection;
    const QPointer<TarrowState> self(this);
    const std::shared_ptr<LongJob> job = LongJob::create();
    // Not bound to the window: a rename done as the window went must still be recorded.
    job->start([from, target](const LongJob&) { return renameItem(from, target); },
               [self, job, place, selected, from, target](std::optional<int> error) {
                   if (error == 0) {
                       Icons::moved(from, target);
                       TarrowUndo::record(UndoAction::rename(from, target));
                   }
                   if (!self)
                       return;
                   if (error != 0) {
                       self->setMessage(!error ? job->error() : *error == EEXIST ? nameTakenText() : ErrorReasons::reason(*error));
                       return;
                   }
                   if (self->m_place != place)
                       return;
                   if (self->m_selection == selected)
                       self->selectRevealing({target});
                   self->reload();
               });
}

void TarrowState::renameMany(const QList<FileItem>& items, const QString& name)
{
    const QString base = Text::baseName(Text::trimBlanks(name));
    if (!FileOps::validName(base)) {
        setMessage(invalidNameText());
        return;
    }
    QList<UndoAction::MovedItem> moves;
    int number = 0;
    for (const FileItem& item : items) {
        ++number;
        const QString extension = item.isFolder ? QString() : Text::extension(Paths::fileName(item.id));
        const QString newName = base + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')')
            + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
        const QString target = Paths::child(Paths::parent(item.id), newName);
        if (!Text::equal(target, item.id))
            moves.append({item.id, target});
    }
    const Place place = m_place;
    const QSet<QString> selected = m_selection;
    const QPointer<TarrowState> self(this);
    const std::shared_ptr<LongJob> job = LongJob::create();
    job->start([moves](const LongJob& job) { return renameAll(moves, job); },
               [self, job, place, selected](const std::optional<Renaming>& renaming) {
                   QSet<QString> targets;
                   QStringList lines;
                   if (renaming) {
                       Icons::movedKeys(renaming->movedIcons);
                       for (const UndoAction::MovedItem& moved : renaming->moved)
                           targets.insert(moved.to);
                       if (!renaming->moved.isEmpty())
                           TarrowUndo::record(UndoAction::move(renaming->moved));
                       for (const Refusal& refusal : renaming->refusals)
                           lines.append(lineOf(refusal));
                   } else {
                       lines.append(job->error());
                   }
                   if (!self)
                       return;
                   if (self->m_place == place && self->m_selection == selected)
                       self->selectRevealing(targets);
                   if (!lines.isEmpty())
                       self->setMessage(lines.join(QLatin1Char('\n')));
                   if (self->m_place == place)
                       self->reload();
               });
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
