#include "TarrowUndo.h"

#include "ErrorReasons.h"
#include "FileTransfer.h"
#include "Icons.h"

#include "platform/FileSystem.h"
#include "platform/ItemAttributes.h"
#include "platform/Notifications.h"
#include "platform/Trash.h"

#include <QList>

#include <cerrno>
#include <tuple>

namespace TarrowUndo {

namespace {

// The latest 30 changes are kept; older ones rarely still fit the disk.
constexpr qsizetype kDepth = 30;

QList<UndoAction>& stack()
{
    static QList<UndoAction> actions;
    return actions;
}

bool isEmpty(const UndoAction& action)
{
    return std::visit(
        [](const auto& kind) {
            using KindType = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<KindType, UndoAction::Rename>)
                return false;
            else if constexpr (std::is_same_v<KindType, UndoAction::Create>)
                return kind.item.isEmpty();
            else
                return kind.items.isEmpty();
        },
        action.kind());
}

struct Reverser {
    QStringList lines;
    // Items whose way back crosses volumes: their data is copied by the copy engine, never here.
    QList<FileTransfer::Pair> acrossVolumes;

    void settle(int error, const QString& from, const QString& to)
    {
        if (error)
            lines.append(ErrorReasons::reason(error));
        else
            Icons::moved(from, to);
    }
    void moveBack(const UndoAction::MovedItem& item)
    {
        // An item locked since it moved stays where it is, as any move leaves it.
        int error = ItemAttributes::lockRefusal(item.to);
        if (error == 0)
            error = FileSystem::moveNoReplace(item.to, item.from);
        if (error == EXDEV)
            acrossVolumes.append(item);
        else
            settle(error, item.to, item.from);
    }

    void operator()(const UndoAction::Trash& action)
    {
        for (const UndoAction::TrashedItem& item : action.items)
            settle(Trash::restore(item.trashed, item.original), item.trashed, item.original);
    }
    void operator()(const UndoAction::Rename& action) { moveBack(action.item); }
    // Last first: in a numbered rename one item may have taken the name another just left
    // ("x.jpg" became "Foto (2).jpg" after "Foto (2).jpg" became "Foto (1).jpg"), and that
    // name must be free again before its first owner moves back.
    void operator()(const UndoAction::Move& action)
    {
        for (auto item = action.items.crbegin(); item != action.items.crend(); ++item)
            moveBack(*item);
    }
    // Undoing a creation never destroys anything: the items go to the Trash, where the user
    // can still get them back. Failures there are not reported, by design: the undo reports
    // only the moves back.
    void operator()(const UndoAction::Copy& action)
    {
        for (const QString& item : action.items)
            std::ignore = Trash::moveToTrash(item);
    }
    void operator()(const UndoAction::Create& action) { std::ignore = Trash::moveToTrash(action.item); }
};

} // namespace

void record(const UndoAction& action)
{
    if (isEmpty(action))
        return;
    stack().append(action);
    while (stack().size() > kDepth)
        stack().removeFirst();
}

std::optional<QString> undo(std::function<void(const QString& failure)> later)
{
    if (stack().isEmpty())
        return std::nullopt;
    const UndoAction action = stack().takeLast();
    Reverser reverser;
    std::visit(reverser, action.kind());
    // A move between volumes (a paste or drop that moved) goes back like any move: a copy
    // with its panel and cancel, then the removal of what was copied.
    if (!reverser.acrossVolumes.isEmpty()) {
        FileTransfer::moveBack(reverser.acrossVolumes, [later = std::move(later)](const QList<FileTransfer::Pair>& pairs,
                                                                                  const QStringList& lines) {
            for (const FileTransfer::Pair& pair : pairs)
                Icons::moved(pair.from, pair.to);
            if (!lines.isEmpty() && later)
                later(lines.join(QLatin1Char('\n')));
        });
    }
    Notifications::shared().postFilesChanged();
    if (reverser.lines.isEmpty())
        return std::nullopt;
    return reverser.lines.join(QLatin1Char('\n'));
}

} // namespace TarrowUndo
