#include "VisibleItemsModel.h"

#include "model/Formatters.h"
#include "model/Icons.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <QMimeData>

#include <optional>
#include <utility>

namespace {
SortComparator::Field fieldOf(VisibleItemsModel::Column column)
{
    switch (column) {
    case VisibleItemsModel::Column::modified:
        return SortComparator::Field::modified;
    case VisibleItemsModel::Column::kind:
        return SortComparator::Field::kind;
    case VisibleItemsModel::Column::size:
        return SortComparator::Field::size;
    case VisibleItemsModel::Column::name:
    case VisibleItemsModel::Column::location:
        break;
    }
    return SortComparator::Field::name;
}

bool sameComparator(const SortComparator& a, const SortComparator& b)
{
    return a.field == b.field && a.comparison == b.comparison;
}

// Lookups of a row by id after a change that walk the rows before the ids are indexed.
constexpr int kWalksBeforeIndex = 4;
} // namespace

QList<VisibleItemsModel::Column> VisibleItemsModel::folderColumns()
{
    return {Column::name, Column::modified, Column::kind, Column::size};
}

QList<VisibleItemsModel::Column> VisibleItemsModel::searchColumns()
{
    return {Column::name, Column::location, Column::modified, Column::size};
}

VisibleItemsModel::VisibleItemsModel(TarrowState* state, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_state(state), m_columns(std::move(columns))
{
    connect(state, &TarrowState::visibleItemsChanged, this, &VisibleItemsModel::refresh);
    m_items = state->visibleItems();
    m_place = state->place();
    m_order = state->sortOrder();
}

void VisibleItemsModel::refresh()
{
    // A large list on its way announces itself again when it arrives; diffing the list it
    // replaces would only cost time.
    if (!m_state || m_state->visibleItemsPending())
        return;
    const VisibleList& items = m_state->visibleItems();
    const bool wholesale = m_state->place() != m_place || m_state->sortOrder() != m_order;
    m_place = m_state->place();
    m_order = m_state->sortOrder();
    if (m_items.isSharedWith(items) && !wholesale)
        return;
    // Rows filled from none or all emptied keep nothing worth a row range: the views take
    // them afresh.
    if (wholesale || m_items.isEmpty() || items.isEmpty()) {
        reset(items);
        return;
    }
    // The change the list's maker told is taken as it is; one it did not tell (a new filter, a
    // list made afresh) is found by the rows' ids.
    const std::optional<VisibleChange>& told = m_state->visibleItemsChange();
    const std::optional<VisibleChange> change =
        told && told->isBetween(m_items, items) ? told : VisibleChange::between(m_items, items);
    if (change && change->rangeCount() <= VisibleChange::kMostRanges)
        publish(items, *change);
    else
        reset(items);
}

void VisibleItemsModel::reset(const VisibleList& items)
{
    beginResetModel();
    m_items = items;
    forgetRows();
    endResetModel();
}

void VisibleItemsModel::publish(const VisibleList& items, const VisibleChange& change)
{
    // The ranges go from the top down, so that the rows above the one being changed are always
    // the new list's and the rows below it the old list's: both lists are shared as they are,
    // where a list for each step would copy every item of a large folder.
    m_stale = std::exchange(m_items, items);
    m_split = 0;
    m_staleFrom = 0;
    forgetRows();
    auto removed = change.removed().cbegin();
    auto inserted = change.inserted().cbegin();
    const auto removedEnd = change.removed().cend();
    const auto insertedEnd = change.inserted().cend();
    while (removed != removedEnd || inserted != insertedEnd) {
        // The old rows kept before the next range become new rows; a removal and an insertion
        // at one row remove first.
        const bool removing = inserted == insertedEnd
            || (removed != removedEnd && m_split + removed->first - m_staleFrom <= inserted->first);
        if (removing) {
            m_split += removed->first - m_staleFrom;
            m_staleFrom = removed->first;
            beginRemoveRows({}, int(m_split), int(m_split + removed->last - removed->first));
            m_staleFrom = removed->last + 1;
            endRemoveRows();
            ++removed;
        } else {
            m_staleFrom += inserted->first - m_split;
            m_split = inserted->first;
            beginInsertRows({}, int(inserted->first), int(inserted->last));
            m_split = inserted->last + 1;
            endInsertRows();
            ++inserted;
        }
    }
    m_stale.reset();
    const int lastColumn = int(m_columns.size()) - 1;
    for (const VisibleChange::Rows& rows : change.changed())
        Q_EMIT dataChanged(index(int(rows.first), 0), index(int(rows.last), lastColumn));
}

int VisibleItemsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_stale ? m_split + m_stale->size() - m_staleFrom : m_items.size());
}

const FileItem& VisibleItemsModel::item(int row) const
{
    return m_stale && row >= m_split ? m_stale->at(row - m_split + m_staleFrom) : m_items.at(row);
}

int VisibleItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

void VisibleItemsModel::forgetRows()
{
    m_rows.clear();
    m_walks = 0;
}

int VisibleItemsModel::row(const QString& id) const
{
    // The first lookups after a change walk the rows: indexing a million ids for the one item a
    // new listing selects would hold up the window longer than the walk.
    if (m_stale || (m_rows.isEmpty() && m_walks < kWalksBeforeIndex)) {
        ++m_walks;
        for (int i = 0; i < rowCount(); ++i) {
            if (item(i).id == id)
                return i;
        }
        return -1;
    }
    if (m_rows.isEmpty() && !m_items.isEmpty()) {
        m_rows.reserve(m_items.size());
        for (int i = 0; i < m_items.size(); ++i)
            m_rows.insert(m_items.at(i).id, i);
    }
    return m_rows.value(id, -1);
}

QString VisibleItemsModel::text(const FileItem& item, Column column)
{
    switch (column) {
    case Column::name:
        return item.name;
    case Column::modified:
        // The distant past is an unknown date (an entry whose volume did not answer), not one
        // to show.
        return item.modified == FileItem::distantPast() ? QString() : Formatters::date().format(item.modified);
    case Column::kind:
        return item.kind;
    case Column::size:
        return item.size < 0 ? QString() : Formatters::bytes(item.size);
    case Column::location:
        return Paths::abbreviatedHome(Paths::parent(item.id), Places::home());
    }
    return {};
}

QVariant VisibleItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FileItem& file = item(index.row());
    const Column col = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return text(file, col);
    case Qt::ToolTipRole:
        return Text::plainToolTip(text(file, col));
    case Qt::DecorationRole:
        return col == Column::name ? QVariant(Icons::icon(file.id, file.isFolder)) : QVariant();
    case Qt::TextAlignmentRole:
        return col == Column::size ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant VisibleItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return title(m_columns.at(section));
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags VisibleItemsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList VisibleItemsModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* VisibleItemsModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    QList<QUrl> urls;
    urls.reserve(rows.size());
    for (int r : rows)
        urls.append(Paths::toUrl(item(r).id));
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

Qt::DropActions VisibleItemsModel::supportedDragActions() const
{
    // Offered as a copy only: a drop target asking for a move must never make a drag source
    // delete what it dragged; moves are done by our own engine on the receiving side.
    return Qt::CopyAction;
}

SortComparator VisibleItemsModel::comparator(Column column)
{
    SortComparator comparator;
    comparator.field = fieldOf(column);
    if (column == Column::location)
        comparator.comparison = SortComparator::Comparison::plain;
    return comparator;
}

SortOrder VisibleItemsModel::sortedBy(const SortOrder& order, Column column)
{
    const SortComparator clicked = comparator(column);
    if (!order.isEmpty() && sameComparator(order.first(), clicked)) {
        SortOrder reversed = order;
        reversed.first().ascending = !reversed.first().ascending;
        return reversed;
    }
    SortOrder result{clicked};
    for (const SortComparator& other : order) {
        if (!sameComparator(other, clicked))
            result.append(other);
    }
    return result;
}

QString VisibleItemsModel::title(Column column)
{
    switch (column) {
    case Column::name:
        return Lang::text(QStringLiteral("Nome"));
    case Column::modified:
        return Lang::text(QStringLiteral("Data de modificação"));
    case Column::kind:
        return Lang::text(QStringLiteral("Tipo"));
    case Column::size:
        return Lang::text(QStringLiteral("Tamanho"));
    case Column::location:
        return Lang::text(QStringLiteral("Local"));
    }
    return {};
}
