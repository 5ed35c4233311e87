#pragma once

#include "VisibleItemsModel.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QMenu>
#include <QPointer>

#include <optional>

class ItemCellDelegate;
class ItemName;
class SelectionCursor;
class TarrowState;

// The cells of the list and icon views laid out on a grid of equal slots, computed rather
// than measured, so that only the cells on screen are ever drawn or asked for anything. The
// list flows down columns and scrolls sideways; the icon view fills rows and scrolls down.
// Both share the click rule of SelectionClick (the anchor lives here and starts empty with
// each new view), open an item on double click, drag one item out, clear the selection on a
// click into empty space, and leave the selection alone on a right click. The arrow keys select
// the next cell along the flow or across it from the current one, which follows the selection;
// Shift grows the run from the anchor.
class CellGridView : public QAbstractItemView {
    Q_OBJECT
public:
    enum class Flow { downColumns, acrossRows };

    TarrowState* state() const;
    VisibleItemsModel* itemsModel() const { return m_model; }

    // Applies the click rule for a click on `item` and writes the window's selection.
    void select(const FileItem& item, Qt::KeyboardModifiers modifiers);
    // The ids the context menu acts on for a right click at `viewportPos`.
    QSet<QString> menuIds(const QPoint& viewportPos) const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

Q_SIGNALS:
    // A context menu for `ids` (none: the folder background) is being built in `menu`, which
    // opens once the receivers have filled it; an empty menu does not open.
    void menuRequested(QMenu* menu, const QSet<QString>& ids);
    // Files were dropped on the view, wherever they landed; a receiver that takes them accepts
    // `event`. While nothing is connected the view takes no drops.
    void filesDropped(QDropEvent* event);

protected:
    CellGridView(TarrowState* state, Flow flow, QWidget* parent);

    // Installs the cell delegate and the name labels (the subclass's constructor does this).
    void setCells(ItemCellDelegate* cells, ItemName* names);
    // The grid: each cell `cell` big, inside slots `slot` big (the cell centred in its slot
    // across the flow), `padding` around everything, `spacing` between slots, and `lines`
    // slots along the flow before the next column (down columns) or row (across rows).
    void setGrid(QSize cell, QSize slot, int padding, QSize spacing, int lines);
    // Works out the grid for the viewport's size.
    virtual void layoutGrid() = 0;
    QRect cellRect(int row) const; // in content coordinates
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QSize contentSize() const;
    QList<QString> listedIds() const;
    // Writes the window's selection as this view's own choice, standing on `current`.
    void writeSelection(const QSet<QString>& ids, const QModelIndex& current = {});
    // An arrow key's move to `index`: it alone, or (`extend`) the run to it.
    void moveSelectionTo(const QModelIndex& index, bool extend);
    void startDragOf(const QModelIndex& index);
    void setHovered(const QModelIndex& index);

    QPointer<TarrowState> m_state;
    VisibleItemsModel* m_model = nullptr;
    ItemCellDelegate* m_cells = nullptr;
    ItemName* m_names = nullptr;
    SelectionCursor* m_cursor = nullptr;
    Flow m_flow = Flow::acrossRows;
    QSize m_cell;
    QSize m_slot;
    QSize m_spacing;
    int m_padding = 0;
    int m_lines = 1;
    std::optional<QString> m_anchor;
    QPersistentModelIndex m_hovered;
    QPersistentModelIndex m_pressed;
    QPoint m_pressPos;
    bool m_pressIsDouble = false;
};
