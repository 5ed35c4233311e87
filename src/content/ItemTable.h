#pragma once

#include "VisibleItemsModel.h"

#include <QDropEvent>
#include <QMenu>
#include <QPointer>
#include <QTableView>

#include <optional>

class DetailsCell;
class ItemName;
class TarrowState;

// A details table over the window's visible items. Its selection and its sort order are the
// window model's: clicks, Ctrl-clicks, Shift-clicks and arrow keys write `selection`, header
// clicks write `sortOrder`, and both are read back whenever the model publishes them. A
// selection change never touches the rows. A right click leaves the selection as it is and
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

    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void selectFromState(bool afterReset);
    void writeSelection();
    void showSortOrder();
    void keepMinimumWidth(int section, int oldSize, int newSize);

    QPointer<TarrowState> m_state;
    VisibleItemsModel* m_model = nullptr;
    DetailsCell* m_cells = nullptr;
    ItemName* m_names = nullptr;
    QList<ColumnWidths> m_widths;
    bool m_applyingState = false;
    // What the table itself last wrote into the window's selection: reading that back would
    // only disturb a selection the user is still making (a Shift or drag selection).
    std::optional<QSet<QString>> m_written;
};
