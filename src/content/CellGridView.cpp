/*
 * Places VisibleItemsModel's rows on a computed grid of slots and turns clicks and keys into the
 * selection held by TarrowState. A subclass's layoutGrid hands setGrid the cell, slot, padding,
 * spacing and slots per line; cellRect, indexAt, contentSize, moveCursor and paintEvent all derive
 * positions from those numbers, so no cell is measured. Row r sits at slot r % m_lines along the
 * flow and line r / m_lines across it. Clicks and arrow keys go through SelectionClick with
 * m_anchor, and writeSelection tells SelectionCursor before writing the state.
 */
#include "CellGridView.h"

#include "FolderDrop.h"
#include "ItemCellDelegate.h"
#include "ItemMenu.h"
#include "ItemName.h"
#include "SelectionClick.h"
#include "SelectionCursor.h"
#include "model/TarrowState.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

CellGridView::CellGridView(TarrowState* state, Flow flow, QWidget* parent)
    : QAbstractItemView(parent), m_state(state), m_flow(flow)
{
    // Parented to the view, the model is deleted along with it.
    m_model = new VisibleItemsModel(state, VisibleItemsModel::folderColumns(), this);
    setModel(m_model);
    // The window model holds the selection; the cells draw it from there.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    // The window's one-pixel dividers already edge the view.
    setFrameShape(QFrame::NoFrame);
    // Only the axis the grid grows along scrolls; keeping its bar always shown stops the viewport
    // from changing size whenever the content starts or stops overflowing.
    setHorizontalScrollBarPolicy(flow == Flow::downColumns ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(flow == Flow::downColumns ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Drops go to the shown folder as a whole, so no indicator is drawn between cells.
    setDropIndicatorShown(false);
    // Tracking delivers mouse moves with no button held, which is what drives the hover highlight.
    viewport()->setMouseTracking(true);
    m_cursor = new SelectionCursor(state, this, m_model);
    // Cells read the selection from the state at paint time, so any change repaints the whole
    // viewport.
    connect(state, &TarrowState::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_hovered = QPersistentModelIndex(); });
    // The grid's extent follows the row count; the item view base class only moves editors.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(m_model, signal, this, [this] {
            updateGeometries();
            viewport()->update();
        });
    }
}

TarrowState* CellGridView::state() const
{
    return m_state;
}

void CellGridView::setCells(ItemCellDelegate* cells, ItemName* names)
{
    m_cells = cells;
    m_names = names;
    // paintEvent draws nothing while m_cells is null, and a release skips the name test while
    // m_names is null, so this must run before the view is used.
    m_cells->setItemName(names);
    setItemDelegate(cells);
}

void CellGridView::setGrid(QSize cell, QSize slot, int padding, QSize spacing, int lines)
{
    m_cell = cell;
    m_slot = slot;
    m_padding = padding;
    m_spacing = spacing;
    // At least one slot per line, since cellRect, contentSize and moveCursor divide by m_lines.
    m_lines = std::max(1, lines);
    updateGeometries();
    viewport()->update();
}

QRect CellGridView::cellRect(int row) const
{
    const int along = row % m_lines;
    const int across = row / m_lines;
    const int column = m_flow == Flow::downColumns ? across : along;
    const int line = m_flow == Flow::downColumns ? along : across;
    // The cell is centred in its slot on both axes; where cell and slot match, the inset is zero.
    const int x = m_padding + column * (m_slot.width() + m_spacing.width()) + (m_slot.width() - m_cell.width()) / 2;
    const int y = m_padding + line * (m_slot.height() + m_spacing.height()) + (m_slot.height() - m_cell.height()) / 2;
    return QRect(QPoint(x, y), m_cell);
}

QSize CellGridView::contentSize() const
{
    const int count = m_model->rowCount();
    // An empty list or an unset grid has no extent, which keeps both scroll ranges at zero.
    if (count == 0 || m_slot.isEmpty())
        return {0, 0};
    // Ceiling division: 10 rows with 4 per line fill 3 lines across the flow, while along it only
    // min(count, lines) slots are counted, so a short list is not padded out to a full line.
    const int crossLines = (count + m_lines - 1) / m_lines;
    const int columns = m_flow == Flow::downColumns ? crossLines : std::min(count, m_lines);
    const int rows = m_flow == Flow::downColumns ? std::min(count, m_lines) : crossLines;
    // Padding on both sides, n slots and n - 1 gaps: 3 slots of 100 with spacing 10 and padding 8
    // give 16 + 300 + 20 = 336.
    return {2 * m_padding + columns * m_slot.width() + (columns - 1) * m_spacing.width(),
            2 * m_padding + rows * m_slot.height() + (rows - 1) * m_spacing.height()};
}

QRect CellGridView::visualRect(const QModelIndex& index) const
{
    // A row past the count, or an unset cell size, gives an empty rect, which scrollTo and
    // setHovered treat as nothing to show.
    if (!index.isValid() || index.row() >= m_model->rowCount() || m_cell.isEmpty())
        return {};
    return cellRect(index.row()).translated(-horizontalOffset(), -verticalOffset());
}

QModelIndex CellGridView::indexAt(const QPoint& point) const
{
    if (m_slot.isEmpty())
        return {};
    // The point moves into content coordinates with the padding taken off; anything negative lies
    // in the leading padding.
    const QPoint p = point + QPoint(horizontalOffset(), verticalOffset()) - QPoint(m_padding, m_padding);
    if (p.x() < 0 || p.y() < 0)
        return {};
    // Each step covers a slot and the gap after it, so a point in a gap still maps to a slot here
    // and is dropped by the last test.
    const int column = p.x() / (m_slot.width() + m_spacing.width());
    const int line = p.y() / (m_slot.height() + m_spacing.height());
    int row = -1;
    if (m_flow == Flow::downColumns) {
        // A line at or past m_lines lies beyond the last slot along the flow, where no row sits.
        if (line < m_lines)
            row = column * m_lines + line;
    } else if (column < m_lines) {
        row = line * m_lines + column;
    }
    if (row < 0 || row >= m_model->rowCount())
        return {};
    const QModelIndex index = m_model->index(row, 0);
    // The final test drops points in a gap or in the slot's margin around the smaller cell.
    return visualRect(index).contains(point) ? index : QModelIndex();
}

void CellGridView::scrollTo(const QModelIndex& index, ScrollHint)
{
    const QRect rect = visualRect(index);
    if (rect.isEmpty())
        return;
    const QRect area = viewport()->rect();
    // Only the scrolling axis moves, and only when the cell crosses the viewport's edge; the
    // padding leaves a margin so it does not sit flush, and the scroll hint is not used.
    if (m_flow == Flow::downColumns) {
        if (rect.left() < area.left())
            horizontalScrollBar()->setValue(horizontalOffset() + rect.left() - m_padding);
        else if (rect.right() > area.right())
            horizontalScrollBar()->setValue(horizontalOffset() + rect.right() - area.right() + m_padding);
    } else {
        if (rect.top() < area.top())
            verticalScrollBar()->setValue(verticalOffset() + rect.top() - m_padding);
        else if (rect.bottom() > area.bottom())
            verticalScrollBar()->setValue(verticalOffset() + rect.bottom() - area.bottom() + m_padding);
    }
}

QModelIndex CellGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = m_model->rowCount();
    if (count == 0 || m_slot.isEmpty())
        return {};
    const QModelIndex current = currentIndex();
    // Without a current cell, arrow, page, Home and End keys start from the first cell, while
    // MoveNext and MovePrevious start nothing.
    if (!current.isValid()) {
        const bool keyMove = cursorAction != MoveNext && cursorAction != MovePrevious;
        return keyMove ? m_model->index(0, 0) : QModelIndex();
    }
    const int row = current.row();
    const bool downColumns = m_flow == Flow::downColumns;
    // A page: the lines across the flow that the viewport shows.
    const int pageLines = downColumns ? viewport()->width() / (m_slot.width() + m_spacing.width())
                                      : viewport()->height() / (m_slot.height() + m_spacing.height());
    int along = 0;  // cells along the flow
    int across = 0; // lines across it
    switch (cursorAction) {
    // Keys follow the flow: down columns, Down steps along a column and Right jumps a whole
    // column; across rows it is the other way round.
    case MoveDown:
        (downColumns ? along : across) = 1;
        break;
    case MoveUp:
        (downColumns ? along : across) = -1;
        break;
    case MoveRight:
        (downColumns ? across : along) = 1;
        break;
    case MoveLeft:
        (downColumns ? across : along) = -1;
        break;
    // A page is at least one line across, even when the viewport is smaller than a slot.
    case MovePageDown:
        across = std::max(1, pageLines);
        break;
    case MovePageUp:
        across = -std::max(1, pageLines);
        break;
    case MoveHome:
        return m_model->index(0, 0);
    case MoveEnd:
        return m_model->index(count - 1, 0);
    default:
        return {};
    }
    // One line across is m_lines rows. With 10 rows and 4 per line, row 6 stepping across would
    // reach 10; the last line (rows 8 and 9) starts past row 6's line, so it lands on 9, while row
    // 9 itself stays put.
    int target = row + along + across * m_lines;
    // A line across that is only partly filled is reached at its last cell.
    if (across > 0 && target >= count && (count - 1) / m_lines > row / m_lines)
        target = count - 1;
    // Stepping back past the first line lands on the same slot of line zero: row 6 paging up five
    // lines of 4 would reach -14, so it stops at 6 % 4 = 2.
    if (across < 0 && target < 0)
        target = row % m_lines;
    // Any other target outside the list, such as Left on the first cell, keeps the current one.
    return target >= 0 && target < count ? m_model->index(target, 0) : current;
}

int CellGridView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int CellGridView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool CellGridView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

// Empty because selection mode is NoSelection; the selection is written to the state through
// writeSelection instead.
void CellGridView::setSelection(const QRect&, QItemSelectionModel::SelectionFlags)
{
}

QRegion CellGridView::visualRegionForSelection(const QItemSelection&) const
{
    return {};
}

void CellGridView::updateGeometries()
{
    const QSize content = contentSize();
    const QSize area = viewport()->size();
    // Each range is how far the content overshoots the viewport, never negative; a single step is
    // a quarter slot sideways and a third of a slot down.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(std::max(1, m_slot.width() / 4));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(std::max(1, m_slot.height() / 3));
    QAbstractItemView::updateGeometries();
}

void CellGridView::scrollContentsBy(int dx, int dy)
{
    // The viewport shifts its pixels and repaints only the exposed strip; open editors are moved
    // along with the cells.
    viewport()->scroll(dx, dy);
    updateEditorGeometries();
}

void CellGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // The grid depends on the viewport's size, so the subclass lays it out again after the base
    // class has handled the resize.
    layoutGrid();
}

void CellGridView::paintEvent(QPaintEvent* event)
{
    // Nothing is drawn before setCells and setGrid have run, or once the state object is gone.
    if (!m_cells || m_slot.isEmpty() || !m_state)
        return;
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const int count = m_model->rowCount();
    // Only the slots that meet the dirty rectangle: the grid tells which, without a walk.
    const QRect content = dirty.translated(horizontalOffset(), verticalOffset());
    const int stepX = m_slot.width() + m_spacing.width();
    const int stepY = m_slot.height() + m_spacing.height();
    // Dividing by the step gives the slots the dirty area touches: with padding 8 and a step of
    // 110, content x from 120 to 340 covers columns 1 to 3; points in the padding clamp to slot 0.
    const int firstColumn = std::max(0, (content.left() - m_padding) / stepX);
    const int lastColumn = std::max(0, (content.right() - m_padding) / stepX);
    const int firstLine = std::max(0, (content.top() - m_padding) / stepY);
    const int lastLine = std::max(0, (content.bottom() - m_padding) / stepY);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QSet<QString>& selection = m_state->selection();
    for (int line = firstLine; line <= lastLine; ++line) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            int row = -1;
            if (m_flow == Flow::downColumns)
                row = line < m_lines ? column * m_lines + line : -1;
            else
                row = column < m_lines ? line * m_lines + column : -1;
            // Slots past the last row, or beyond m_lines along the flow, hold no cell.
            if (row < 0 || row >= count)
                continue;
            const QModelIndex index = m_model->index(row, 0);
            QStyleOptionViewItem cellOption = option;
            cellOption.rect = visualRect(index);
            cellOption.state |= QStyle::State_Enabled;
            // Selection is matched by id against the state's set, since the view keeps none of its
            // own.
            if (selection.contains(m_model->item(row).id))
                cellOption.state |= QStyle::State_Selected;
            if (index == m_hovered)
                cellOption.state |= QStyle::State_MouseOver;
            m_cells->paint(&painter, cellOption, index);
        }
    }
}

QList<QString> CellGridView::listedIds() const
{
    // The ids in the model's row order, handed to SelectionClick as the listed order.
    QList<QString> urls;
    urls.reserve(m_model->items().size());
    for (const FileItem& listed : m_model->items())
        urls.append(listed.id);
    return urls;
}

void CellGridView::writeSelection(const QSet<QString>& ids, const QModelIndex& current)
{
    // SelectionCursor is told first, before setSelection passes the new ids on.
    m_cursor->viewWrites(ids, current);
    m_state->setSelection(ids);
}

void CellGridView::select(const FileItem& item, Qt::KeyboardModifiers modifiers)
{
    if (!m_state)
        return;
    // Only Ctrl and Shift take part in the click rule; other modifiers are ignored.
    const QSet<QString> selection = SelectionClick::apply(item.id, listedIds(), m_state->selection(), m_anchor,
                                                          modifiers & Qt::ControlModifier, modifiers & Qt::ShiftModifier);
    const int row = m_model->row(item.id);
    // A row of -1 means the item is no longer listed, so no cell becomes current.
    writeSelection(selection, row >= 0 ? m_model->index(row, 0) : QModelIndex());
}

void CellGridView::moveSelectionTo(const QModelIndex& index, bool extend)
{
    const QString id = m_model->item(index.row()).id;
    // Shift grows the run from the anchor, which stays where it was; without one still listed,
    // from the cell the keys stood on.
    std::optional<QString> anchor = m_anchor;
    const QModelIndex current = currentIndex();
    if (extend && (!anchor || m_model->row(*anchor) < 0) && current.isValid())
        anchor = m_model->item(current.row()).id;
    // apply works on a copy: with Shift the anchor found above is kept, while a plain move takes
    // whatever anchor apply leaves in the copy.
    std::optional<QString> moved = anchor;
    const QSet<QString> selection = SelectionClick::apply(id, listedIds(), m_state->selection(), moved, false, extend);
    m_anchor = extend && anchor ? anchor : moved;
    writeSelection(selection, index);
    // The moved-to cell is scrolled into view along the flow.
    scrollTo(index);
}

void CellGridView::keyPressEvent(QKeyEvent* event)
{
    static const QHash<int, CursorAction> moves{
        {Qt::Key_Up, MoveUp},         {Qt::Key_Down, MoveDown},         {Qt::Key_Left, MoveLeft},
        {Qt::Key_Right, MoveRight},   {Qt::Key_Home, MoveHome},         {Qt::Key_End, MoveEnd},
        {Qt::Key_PageUp, MovePageUp}, {Qt::Key_PageDown, MovePageDown},
    };
    const auto move = moves.constFind(event->key());
    // Other keys, and every key once the state is gone, get the base class's handling.
    if (move == moves.cend() || !m_state) {
        QAbstractItemView::keyPressEvent(event);
        return;
    }
    event->accept();
    // With nothing selected there is no run for Shift to extend.
    if (const std::optional<int> start = m_cursor->startRow(event->key())) {
        moveSelectionTo(m_model->index(*start, 0), false);
        return;
    }
    // moveCursor ignores the modifiers; Shift only decides, below, whether the run grows.
    const QModelIndex target = moveCursor(*move, event->modifiers());
    if (target.isValid())
        moveSelectionTo(target, event->modifiers() & Qt::ShiftModifier);
}

QSet<QString> CellGridView::menuIds(const QPoint& viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    // Off any cell, or once the state is gone, the ids are empty and the menu is the folder
    // background's.
    if (!index.isValid() || !m_state)
        return {};
    return ItemMenu::idsFor(m_model->item(index.row()).id, m_state->selection());
}

void CellGridView::mousePressEvent(QMouseEvent* event)
{
    // Each press clears the double-click flag and any pending press, so a stale one never drives a
    // later release or drag.
    m_pressIsDouble = false;
    m_pressed = QPersistentModelIndex();
    // Only the left button selects; a right press leaves the selection as it is for the context
    // menu.
    if (event->button() != Qt::LeftButton || !m_state)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press elsewhere ends an open rename before anything the click does, so the click's
    // selection is the last word.
    if (const std::optional<FileItem> renamed = m_state->renaming()) {
        m_state->commitOpenRename();
        // On the renamed item itself the commit has selected it under its new name.
        if (index.isValid() && m_model->item(index.row()).id == renamed->id)
            return;
    }
    if (!index.isValid()) {
        // A left press in empty space clears the selection at once, without waiting for the
        // release.
        writeSelection({});
        return;
    }
    // The click rule waits for the release: a press that becomes a drag leaves the selection
    // as it was.
    m_pressed = index;
    m_pressPos = event->position().toPoint();
}

void CellGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    setHovered(indexAt(pos));
    // Only a left press that began on a cell, and is still pending, can turn into a drag.
    if (!(event->buttons() & Qt::LeftButton) || !m_pressed.isValid())
        return;
    if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    const QModelIndex dragged = m_pressed;
    // The pending press is cleared before the drag, so the release that ends it selects nothing.
    m_pressed = QPersistentModelIndex();
    startDragOf(dragged);
}

void CellGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex pressed = m_pressed;
    m_pressed = QPersistentModelIndex();
    if (event->button() != Qt::LeftButton || !pressed.isValid() || !m_state)
        return;
    const QPoint pos = event->position().toPoint();
    // A release off the pressed cell is not a click.
    if (indexAt(pos) != pressed)
        return;
    const FileItem item = m_model->item(pressed.row());
    // The second click of a double click has opened the item; the first one selected it.
    if (!m_pressIsDouble)
        select(item, event->modifiers());
    if (!m_names)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(pressed);
    // Only a release over the name's own text reaches ItemName, tested inside the name rect the
    // delegate gives for this cell.
    if (!m_names->textRect(m_cells->nameRect(option), item, option.font).contains(pos))
        return;
    // The model tells a slow second click from a double click by the count of this click.
    m_names->clicked(item, m_pressIsDouble ? 2 : 1);
}

void CellGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_state)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // Arming the pending press lets the release that follows pass the checks, skip select and hand
    // ItemName a count of 2.
    m_pressIsDouble = true;
    m_pressed = index;
    m_pressPos = event->position().toPoint();
    m_state->open({m_model->item(index.row()).id});
}

void CellGridView::setHovered(const QModelIndex& index)
{
    if (index == m_hovered)
        return;
    // Both the old and the new cell repaint; an invalid index gives an empty rect, so nothing
    // repaints for it.
    const QRect old = visualRect(m_hovered);
    m_hovered = index;
    viewport()->update(old);
    viewport()->update(visualRect(index));
}

void CellGridView::leaveEvent(QEvent* event)
{
    // No move event follows the pointer leaving, so the hover is cleared here.
    setHovered({});
    QAbstractItemView::leaveEvent(event);
}

void CellGridView::wheelEvent(QWheelEvent* event)
{
    // The list scrolls only sideways: an ordinary wheel moves it that way.
    if (m_flow == Flow::downColumns) {
        QCoreApplication::sendEvent(horizontalScrollBar(), event);
        return;
    }
    QAbstractItemView::wheelEvent(event);
}

void CellGridView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_state)
        return;
    // A menu opened any way but by the mouse gets no ids, so it is the folder background's menu.
    const QSet<QString> ids = event->reason() == QContextMenuEvent::Mouse ? menuIds(event->pos()) : QSet<QString>();
    QMenu menu(this);
    Q_EMIT menuRequested(&menu, ids);
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

void CellGridView::startDragOf(const QModelIndex& index)
{
    // One cell drags its own item, whatever else is selected.
    auto* drag = new QDrag(this);
    drag->setMimeData(m_model->mimeData({index}));
    // Copy and move are offered, with copy as the default when the target does not choose.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void CellGridView::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering answers the same way as every later move.
    dragMoveEvent(event);
}

void CellGridView::dragMoveEvent(QDragMoveEvent* event)
{
    // Drops go to the shown folder wherever they land, also on a cell of a subfolder.
    FolderDrop::answerDragOver(*event, isSignalConnected(QMetaMethod::fromSignal(&CellGridView::filesDropped)));
}

void CellGridView::dropEvent(QDropEvent* event)
{
    // The event starts out refused and stays so unless a receiver of filesDropped accepts it.
    event->ignore();
    Q_EMIT filesDropped(event);
}

void CellGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Qt's own current-index handling runs through SelectionCursor rather than directly.
    SelectionCursor::currentMoves(this, m_model, [&] { QAbstractItemView::currentChanged(current, previous); });
}
