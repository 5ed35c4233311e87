#pragma once

#include "VisibleItemsModel.h"

#include <QDropEvent>
#include <QMenu>
#include <QPointer>
#include <QTableView>

class DetailsCell;
class ItemName;
class SelectionCursor;
class TarrowState;

// A details table over the window's visible items. Its selection and its sort order are the
// window model's: clicks, Ctrl-clicks, Shift-clicks and arrow keys write `selection`, header
// clicks write `sortOrder`, and both are read back whenever the model publishes them. A
// selection change never touches the rows, and rows that come and go (a filter, a reload)
// never change the selection: a selected item the filter hides stays selected until a click or
// key of the user's own clears the selection. A right click leaves the selection as it is and
// asks for the menu of the clicked row, of the whole selection when the row is in it, or of
// the background below the last row.
class ItemTable : public QTableView {
    Q_OBJECT
public:
    struct ColumnWidths {
        int minimum = 0;
        int ideal = 0;
    };

    TarrowState* state() const;
    VisibleItemsModel* itemsModel() const { return m_model; }
    // The ids the context menu acts on for a right click at `viewportPos`.
    QSet<QString> menuIds(const QPoint& viewportPos) const;

Q_SIGNALS:
    // A context menu for `ids` (none: the folder background) is being built in `menu`, which
    // opens once the receivers have filled it; an empty menu does not open.
    void menuRequested(QMenu* menu, const QSet<QString>& ids);
    // Files were dropped on the view, wherever they landed; a receiver that takes them accepts
    // `event`. While nothing is connected the view takes no drops.
    void filesDropped(QDropEvent* event);

protected:
    ItemTable(TarrowState* state, const QList<VisibleItemsModel::Column>& columns,
              const QList<ColumnWidths>& widths, QWidget* parent);

    // Adds what this table shows after the item menu.
    virtual void addMenuEntries(QMenu& menu, const QSet<QString>& ids);

    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showSelectedRows(const QList<int>& rows, bool adding);
    void writeSelection();
    void showSortOrder();
    void keepMinimumWidth(int section, int oldSize, int newSize);

    QPointer<TarrowState> m_state;
    VisibleItemsModel* m_model = nullptr;
    SelectionCursor* m_cursor = nullptr;
    DetailsCell* m_cells = nullptr;
    ItemName* m_names = nullptr;
    QList<ColumnWidths> m_widths;
    // Whether the user's latest selection gesture replaces the selection (a plain click, a
    // Shift-click, an arrow key) rather than adding to it or taking from it (a Ctrl-click): only
    // a replacing one drops the selected items that no row shows.
    mutable bool m_gestureReplaces = true;
    // While a key with nothing selected selects the row it starts at, alone whatever the
    // modifiers held.
    bool m_startingAfresh = false;
};
