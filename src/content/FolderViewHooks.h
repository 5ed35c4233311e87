#pragma once

#include <QSet>
#include <QString>

#include <functional>

class QDropEvent;
class QMenu;
class QMimeData;
class TarrowState;

// Where the folder views take their item menu and their drop handling from. Both are built
// on top of the views and plug in here at start-up; while a hook is empty, cells and
// background get no menu entries of their own and the views take no drops.
namespace FolderViewHooks {

// Adds the item menu for `ids` to `menu` (an empty set: the folder background menu).
inline std::function<void(QMenu& menu, TarrowState& state, const QSet<QString>& ids)> fillItemMenu;

// The items a menu opened on the item `id` acts on: the whole selection when the item is part
// of it, else the item alone.
QSet<QString> menuIds(const QString& id, const QSet<QString>& selection);

// Handles files dropped on a folder view; true accepts the drop. Called inside the drop
// event, so `data` may be read at once.
inline std::function<bool(const QMimeData& data, TarrowState& state)> folderDrop;

// The drag and drop answers every folder view gives: files offered anywhere over the view
// are taken as a copy into the shown folder, and a drop goes to `folderDrop`.
void answerDragOver(QDropEvent& event);
void answerDrop(QDropEvent& event, TarrowState* state);

} // namespace FolderViewHooks
