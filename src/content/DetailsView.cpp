/*
 * The folder details table: folder columns, one width pair per column, drags and drops on, no drop
 * indicator.
 */
#include "DetailsView.h"

DetailsView::DetailsView(TarrowState* state, QWidget* parent)
    : ItemTable(state, VisibleItemsModel::folderColumns(), {{200, 340}, {120, 160}, {90, 150}, {70, 90}}, parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
}
