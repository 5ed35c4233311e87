/*
 * A table view that keeps the window model's selection and sort order in step with its own rows in
 * both directions. Rows come from VisibleItemsModel and are painted by DetailsCell, which uses
 * ItemName for the names. SelectionCursor pushes the model's selection into the rows through
 * showSelectedRows. The user's changes reach writeSelection, which rebuilds the id set from the
 * selected rows. That set is written to the model unless the cursor is following the model or the
 * model is publishing. m_gestureReplaces, set in selectionCommand, decides whether selected ids
 * that have no row here survive a write.
 */
#include "ItemTable.h"

#include "DetailsCell.h"
#include "FolderDrop.h"
#include "ItemMenu.h"
#include "ItemName.h"
#include "SelectionCursor.h"
#include "model/TarrowState.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QScopedValueRollback>

namespace {
// Rows a little taller than the 18-pixel icon of the name cell.
constexpr int kTableRowHeight = 24;
} // namespace

ItemTable::ItemTable(TarrowState* state, const QList<VisibleItemsModel::Column>& columns,
                     const QList<ColumnWidths>& widths, QWidget* parent)
    : QTableView(parent), m_state(state), m_widths(widths)
{
    m_model = new VisibleItemsModel(state, columns, this);
    setModel(m_model);
    m_cells = new DetailsCell(m_model, this);
    setItemDelegate(m_cells);
    // Surrounding font, left aligned, one line, and marked as a table cell so that label clicks
    // are not forwarded.
    m_names = new ItemName(state, this, m_model, ItemName::Style{std::nullopt, false, 1, true});
    m_cells->setItemName(m_names);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // F2 and typing belong to the window's own commands; Tab leaves the table, so that it
    // can end an in-place rename.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setShowGrid(false);
    // The window's one-pixel dividers already edge the table.
    setFrameShape(QFrame::NoFrame);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kTableRowHeight);

    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // QHeaderView has one minimum for all sections, so it gets the smallest of the per-column
    // minima, and keepMinimumWidth enforces each column's own. Example: minima 80, 40 and 60 give
    // 40, and column 0 dragged to 50 snaps back to 80.
    int smallest = widths.isEmpty() ? 0 : widths.first().minimum;
    for (int i = 0; i < widths.size(); ++i) {
        header->resizeSection(i, widths.at(i).ideal);
        smallest = std::min(smallest, widths.at(i).minimum);
    }
    header->setMinimumSectionSize(smallest);
    connect(header, &QHeaderView::sectionResized, this, &ItemTable::keepMinimumWidth);
    // A header click asks sortedBy for the next order, starting from the current one, and then
    // updates the indicator at once.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_state)
            m_state->setSortOrder(VisibleItemsModel::sortedBy(m_state->sortOrder(), m_model->column(section)));
        showSortOrder();
    });

    // Sort orders set elsewhere move the indicator as well.
    connect(state, &TarrowState::sortOrderChanged, this, &ItemTable::showSortOrder);
    m_cursor = new SelectionCursor(state, this, m_model,
                                   [this](const QList<int>& rows, bool adding) { showSelectedRows(rows, adding); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ItemTable::writeSelection);
    // A double click opens the window model's whole selection, not only the clicked row.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_state && index.isValid())
            m_state->open(m_state->selection());
    });
    showSortOrder();
}

TarrowState* ItemTable::state() const
{
    return m_state;
}

void ItemTable::keepMinimumWidth(int section, int, int newSize)
{
    // Sections beyond m_widths are not constrained. resizeSection emits sectionResized again with
    // the minimum, and that passes this test, so the snap-back does not loop.
    if (section < m_widths.size() && newSize < m_widths.at(section).minimum)
        horizontalHeader()->resizeSection(section, m_widths.at(section).minimum);
}

void ItemTable::showSortOrder()
{
    if (!m_state)
        return;
    const SortOrder& order = m_state->sortOrder();
    int section = -1;
    // The indicator goes to the first column whose comparator matches the first sort key in both
    // field and comparison. No match, or an empty order, leaves section at -1, which hides the
    // indicator.
    if (!order.isEmpty()) {
        for (int i = 0; i < m_model->columns().size() && section < 0; ++i) {
            const SortComparator c = VisibleItemsModel::comparator(m_model->column(i));
            if (c.field == order.first().field && c.comparison == order.first().comparison)
                section = i;
        }
    }
    // Without a matching section the direction is ascending, whatever the order says.
    const Qt::SortOrder direction =
        section >= 0 && !order.first().ascending ? Qt::DescendingOrder : Qt::AscendingOrder;
    horizontalHeader()->setSortIndicator(section, direction);
}

void ItemTable::showSelectedRows(const QList<int>& rows, bool adding)
{
    QItemSelection selection;
    const int lastColumn = m_model->columnCount() - 1;
    // Only rows that rise by one merge, so rows 2, 3, 4, 7 give the ranges 2–4 and 7–7, each
    // spanning every column.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype end = i;
        while (end + 1 < rows.size() && rows.at(end + 1) == rows.at(end) + 1)
            ++end;
        selection.append(QItemSelectionRange(m_model->index(rows.at(i), 0), m_model->index(rows.at(end), lastColumn)));
        i = end + 1;
    }
    // When adding, the rows join the present selection; otherwise they replace it.
    selectionModel()->select(selection, adding ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
}

QItemSelectionModel::SelectionFlags ItemTable::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // While a key starts afresh, the row replaces the selection, whatever modifiers are held.
    if (m_startingAfresh) {
        m_gestureReplaces = true;
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    const QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    // Only calls that carry an event record the kind of gesture; calls without one, such as those
    // from setCurrentIndex, leave it as it is.
    if (event)
        m_gestureReplaces = command.testFlag(QItemSelectionModel::Clear);
    return command;
}

QModelIndex ItemTable::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // A row is one item: Home and End go to the first and last row, as in the other views,
    // rather than to the ends of the current row.
    if (cursorAction == MoveHome || cursorAction == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(cursorAction, modifiers);
}

void ItemTable::keyPressEvent(QKeyEvent* event)
{
    // A row is returned only when the cursor starts this key from a row of its own; every other
    // key gets the default handling.
    const std::optional<int> start = m_cursor->startRow(event->key());
    if (!start) {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    // Through the view's own setter, so that Shift extends from this row afterwards.
    const QScopedValueRollback startingAfresh(m_startingAfresh, true);
    // With m_startingAfresh set, selectionCommand returns ClearAndSelect, so this row alone is
    // selected; the rollback clears the flag when the function returns.
    setCurrentIndex(m_model->index(*start, 0));
    scrollTo(currentIndex());
}

void ItemTable::writeSelection()
{
    // Rows leaving the table (a filter, a reload) deselect themselves in it; that is no choice
    // of the user's.
    if (!m_state || m_cursor->isFollowing() || m_model->isPublishing())
        return;
    QSet<QString> ids;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            ids.insert(m_model->item(row).id);
    }
    // After a Ctrl-click, selected ids that have no row here, e.g. ones hidden by a filter, are
    // kept; after a replacing gesture they are dropped.
    if (!m_gestureReplaces) {
        for (const QString& id : m_state->selection()) {
            if (m_model->row(id) < 0)
                ids.insert(id);
        }
    }
    // An unchanged set is not written again.
    if (ids == m_state->selection())
        return;
    // The cursor is told of the ids before the window model is updated.
    m_cursor->viewWrites(ids);
    m_state->setSelection(ids);
}

QSet<QString> ItemTable::menuIds(const QPoint& viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid() || !m_state)
        return {};
    // An empty set, from a press below the last row, gives the background menu.
    return ItemMenu::idsFor(m_model->item(index.row()).id, m_state->selection());
}

void ItemTable::mousePressEvent(QMouseEvent* event)
{
    // The toolkit selects the row under a right press; here the selection stays as it is.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void ItemTable::addMenuEntries(QMenu&, const QSet<QString>&)
{
}

void ItemTable::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_state)
        return;
    // A menu opened from the keyboard is placed at the center of the current row.
    const QPoint pos = event->reason() == QContextMenuEvent::Mouse
        ? event->pos()
        : visualRect(currentIndex()).center();
    const QSet<QString> ids = menuIds(pos);
    QMenu menu(this);
    // Receivers fill the menu first and the subclass adds its entries after them; if both leave it
    // empty, nothing opens.
    Q_EMIT menuRequested(&menu, ids);
    addMenuEntries(menu, ids);
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

void ItemTable::startDrag(Qt::DropActions)
{
    // Only selected rows are dragged, and their data comes from the model's mime data.
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(m_model->mimeData(rows));
    // Whatever the target answers, the dragged items are never removed here: a move is the
    // receiving side's own work.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void ItemTable::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void ItemTable::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptDrops()) {
        event->ignore();
        return;
    }
    // FolderDrop answers the drag, told whether any receiver is connected to filesDropped.
    FolderDrop::answerDragOver(*event, isSignalConnected(QMetaMethod::fromSignal(&ItemTable::filesDropped)));
}

void ItemTable::dropEvent(QDropEvent* event)
{
    // The drop is ignored first, so it stays refused unless a receiver accepts the event.
    event->ignore();
    Q_EMIT filesDropped(event);
}

void ItemTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base handling runs inside SelectionCursor::currentMoves, which receives it as a
    // callback.
    SelectionCursor::currentMoves(this, m_model, [&] { QTableView::currentChanged(current, previous); });
}
