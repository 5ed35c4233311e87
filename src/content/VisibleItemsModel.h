#pragma once

#include "model/FileItem.h"
#include "model/Place.h"
#include "model/SortComparator.h"
#include "model/VisibleChange.h"
#include "model/VisibleList.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>

#include <optional>

class TarrowState;

// The rows of a window's visibleItems for the folder views, one row per item in display order
// (the row index is the index in visibleItems). A new place or sort order resets it; any other
// change of the list (a reload, the filter) publishes the rows removed, inserted and changed,
// as the list's maker told them or else found by id, so the scroll position, the selection and
// an open name editor stay. A selection change never touches it.
class VisibleItemsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Column { name, modified, kind, size, location };

    // The folder table's columns; the name always comes first.
    static QList<Column> folderColumns();
    // The search table's columns.
    static QList<Column> searchColumns();

    VisibleItemsModel(TarrowState* state, QList<Column> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    // The rows once the change under way, if any, is published.
    const VisibleList& items() const { return m_items; }
    const FileItem& item(int row) const;
    Column column(int section) const { return m_columns.at(section); }
    const QList<Column>& columns() const { return m_columns; }
    // Whether rows are being removed and inserted for a change of the list: a view's selection
    // losing rows meanwhile is the list's doing, not the user's.
    bool isPublishing() const { return m_stale.has_value(); }
    // The row of an item id, -1 when it is not shown. The first few lookups after a change walk
    // the rows; the next builds an index of the ids, once.
    int row(const QString& id) const;

    // The text of one cell.
    static QString text(const FileItem& item, Column column);
    // What a header click on `column` makes of the sort order: its comparator first, or
    // reversed when it already is first.
    static SortOrder sortedBy(const SortOrder& order, Column column);
    static SortComparator comparator(Column column);
    static QString title(Column column);

private:
    void refresh();
    void reset(const VisibleList& items);
    // Publishes the way from the rows shown to `items`, `change`, row range by row range.
    void publish(const VisibleList& items, const VisibleChange& change);
    void forgetRows();

    QPointer<TarrowState> m_state;
    QList<Column> m_columns;
    VisibleList m_items;
    // The place and sort order the rows were last taken under.
    Place m_place;
    SortOrder m_order;
    // While a change is published range by range: the rows above `m_split` are those of
    // `m_items`, the rows below it those of the list shown before, from `m_staleFrom` on.
    std::optional<VisibleList> m_stale;
    qsizetype m_split = 0;
    qsizetype m_staleFrom = 0;
    mutable QHash<QString, int> m_rows;
    mutable int m_walks = 0;
};
