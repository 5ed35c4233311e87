/*
 * Sets up the search results table with the search columns, and with dragging and dropping off in
 * every form. For a menu on exactly one result it adds an entry that sends the window to the
 * result's folder with the result selected.
 */
#include "SearchDetailsView.h"

#include "model/Lang.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"

#include <QMenu>
#include <QPointer>

SearchDetailsView::SearchDetailsView(TarrowState* state, QWidget* parent)
    : ItemTable(state, VisibleItemsModel::searchColumns(), {{200, 300}, {150, 280}, {120, 150}, {70, 90}}, parent)
{
    setDragEnabled(false);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

void SearchDetailsView::addMenuEntries(QMenu& menu, const QSet<QString>& ids)
{
    // Menus for none or several results get no extra entry.
    if (ids.size() != 1)
        return;
    const QString url = *ids.begin();
    // Through this guarded pointer, the action does nothing once the state has been destroyed.
    QPointer<TarrowState> target = state();
    // A separator goes in only when there are entries above it.
    if (!menu.isEmpty())
        menu.addSeparator();
    // Because the view is given as context, the action's function is dropped together with the
    // view.
    menu.addAction(Lang::text(QStringLiteral("Abrir local do arquivo")), this, [target, url] {
        if (target)
            target->go(Place::folder(Paths::parent(url)), url);
    });
}
