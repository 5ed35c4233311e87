#include "VisibleItemsModel.h"

#include "model/Formatters.h"
#include "model/Icons.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <QApplication>
#include <QMimeData>
#include <QPalette>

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
    for (auto signal : {&TarrowState::itemsChanged, &TarrowState::searchChanged,
                        &TarrowState::sortOrderChanged, &TarrowState::placeChanged})
        connect(state, signal, this, &VisibleItemsModel::refresh);
    m_items = state->visibleItems();
}

void VisibleItemsModel::refresh()
{
    beginResetModel();
    m_items = m_state ? m_state->visibleItems() : QList<FileItem>();
    m_rows.clear();
    endResetModel();
}

int VisibleItemsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int VisibleItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int VisibleItemsModel::row(const QString& id) const
{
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
        return Formatters::date().format(item.modified);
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
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const FileItem& file = m_items.at(index.row());
    const Column col = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return text(file, col);
    case Qt::ToolTipRole:
        return Text::plainToolTip(text(file, col));
    case Qt::DecorationRole:
        return col == Column::name ? QVariant(Icons::icon(file.id)) : QVariant();
    case Qt::TextAlignmentRole:
        return col == Column::size ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Every text cell but the name is drawn in the dimmed secondary style.
        return col == Column::name
            ? QVariant()
            : QVariant(QApplication::palette().brush(QPalette::Disabled, QPalette::WindowText));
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
        urls.append(Paths::toUrl(m_items.at(r).id));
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
