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

#include <optional>
#include <tuple>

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

// Texts equal by code units. A list patched from the one shown shares its texts with it,
// which a reload of a large folder then compares without reading them.
bool sameText(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Whether a row shows the same values: all a row can show differently.
bool sameValues(const FileItem& a, const FileItem& b)
{
    return sameText(a.name, b.name) && a.isFolder == b.isFolder && a.size == b.size && a.modified == b.modified
        && sameText(a.kind, b.kind);
}

// Beyond this many separate row ranges a reset is cheaper for the views than the ranges, and a
// change that large (a new filter in a busy folder) has no scroll position worth keeping.
constexpr qsizetype kMostRanges = 64;

// Lookups of a row by id after a change that walk the rows before the ids are indexed.
constexpr int kWalksBeforeIndex = 4;

// The rows of `before` in [first, second) kept as rows of `after` in its [first, second), as
// pairs of their old and new index in the order of both lists; none when the lists part more
// than kMostRanges times. Both are walked in step while their ids match; where they part, the
// rows where they meet again, with the fewest rows skipped, are looked for in windows that
// double from the parting point. A few rows changed anywhere in a large list thus cost a walk
// of both lists, not an index of every id.
std::optional<QList<std::pair<qsizetype, qsizetype>>> keptRows(const VisibleList& before,
                                                               std::pair<qsizetype, qsizetype> oldRows,
                                                               const VisibleList& after,
                                                               std::pair<qsizetype, qsizetype> newRows)
{
    QList<std::pair<qsizetype, qsizetype>> kept;
    auto [from, oldEnd] = oldRows;
    auto [to, newEnd] = newRows;
    qsizetype partings = 0;
    while (from < oldEnd && to < newEnd) {
        if (sameText(before.at(from).id, after.at(to).id)) {
            kept.append({from++, to++});
            continue;
        }
        if (++partings > kMostRanges)
            return std::nullopt;
        std::optional<std::pair<qsizetype, qsizetype>> meeting;
        for (qsizetype window = 2; !meeting; window *= 2) {
            const qsizetype oldLast = std::min(oldEnd, from + window);
            const qsizetype newLast = std::min(newEnd, to + window);
            QHash<QString, qsizetype> newIndex;
            newIndex.reserve(newLast - to);
            for (qsizetype row = to; row < newLast; ++row)
                newIndex.insert(after.at(row).id, row);
            for (qsizetype row = from; row < oldLast; ++row) {
                const qsizetype match = newIndex.value(before.at(row).id, -1);
                if (match >= 0 && (!meeting || row + match < meeting->first + meeting->second))
                    meeting = {row, match};
            }
            if (oldLast == oldEnd && newLast == newEnd)
                break;
        }
        if (!meeting)
            break;
        std::tie(from, to) = *meeting;
    }
    return kept;
}

// Consecutive numbers as [first, last] ranges.
QList<std::pair<qsizetype, qsizetype>> rangesOf(const QList<qsizetype>& sorted)
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    for (qsizetype number : sorted) {
        if (!ranges.isEmpty() && ranges.last().second + 1 == number)
            ranges.last().second = number;
        else
            ranges.append({number, number});
    }
    return ranges;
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
    if (wholesale || !publishChanges(items))
        reset(items);
}

void VisibleItemsModel::reset(const VisibleList& items)
{
    beginResetModel();
    m_items = items;
    forgetRows();
    endResetModel();
}

bool VisibleItemsModel::publishChanges(const VisibleList& items)
{
    if (m_items.isSharedWith(items))
        return true;
    if (m_items.isEmpty() || items.isEmpty())
        return false;
    // The rows kept, as pairs of their old and new index, in the order of both lists: a common
    // head and tail by a plain walk (a reload that adds or removes a few items), then the
    // middle. An item that moved against the others counts as removed and inserted.
    const qsizetype oldCount = m_items.size();
    const qsizetype newCount = items.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && sameText(m_items.at(head).id, items.at(head).id))
        ++head;
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head
           && sameText(m_items.at(oldCount - 1 - tail).id, items.at(newCount - 1 - tail).id))
        ++tail;
    const std::optional<QList<std::pair<qsizetype, qsizetype>>> middle =
        keptRows(m_items, {head, oldCount - tail}, items, {head, newCount - tail});
    if (!middle)
        return false;
    const QList<std::pair<qsizetype, qsizetype>>& keptMiddle = *middle;
    if (head + tail + keptMiddle.size() == 0)
        return false;

    // Between two kept rows, the old rows there are removed and the new ones inserted: one
    // gap, with its old and new rows as [begin, end) ranges.
    struct Gap {
        qsizetype oldBegin, oldEnd, newBegin, newEnd;
    };
    QList<Gap> gaps;
    qsizetype ranges = 0;
    const auto addGap = [&](qsizetype oldBegin, qsizetype oldEnd, qsizetype newBegin, qsizetype newEnd) {
        if (oldBegin == oldEnd && newBegin == newEnd)
            return;
        gaps.append({oldBegin, oldEnd, newBegin, newEnd});
        ranges += (oldBegin < oldEnd ? 1 : 0) + (newBegin < newEnd ? 1 : 0);
    };
    std::pair<qsizetype, qsizetype> previous{head - 1, head - 1};
    for (const auto& kept : keptMiddle) {
        addGap(previous.first + 1, kept.first, previous.second + 1, kept.second);
        previous = kept;
    }
    addGap(previous.first + 1, oldCount - tail, previous.second + 1, newCount - tail);
    if (ranges > kMostRanges)
        return false;

    // Kept rows whose values changed, by their new index.
    QList<qsizetype> changed;
    for (qsizetype row = 0; row < head; ++row) {
        if (!sameValues(m_items.at(row), items.at(row)))
            changed.append(row);
    }
    for (const auto& kept : keptMiddle) {
        if (!sameValues(m_items.at(kept.first), items.at(kept.second)))
            changed.append(kept.second);
    }
    for (qsizetype back = tail; back > 0; --back) {
        if (!sameValues(m_items.at(oldCount - back), items.at(newCount - back)))
            changed.append(newCount - back);
    }

    // The gaps go from the top down, so that the rows above the one being changed are always
    // the new list's and the rows below it the old list's: both lists are shared as they are,
    // where a list for each step would copy every item of a large folder.
    m_stale = std::exchange(m_items, items);
    forgetRows();
    for (const Gap& gap : gaps) {
        m_split = gap.newBegin;
        m_staleFrom = gap.oldBegin;
        if (gap.oldBegin < gap.oldEnd) {
            beginRemoveRows({}, int(gap.newBegin), int(gap.newBegin + gap.oldEnd - gap.oldBegin - 1));
            m_staleFrom = gap.oldEnd;
            endRemoveRows();
        }
        if (gap.newBegin < gap.newEnd) {
            beginInsertRows({}, int(gap.newBegin), int(gap.newEnd - 1));
            m_split = gap.newEnd;
            endInsertRows();
        }
    }
    m_stale.reset();
    std::sort(changed.begin(), changed.end());
    const int lastColumn = int(m_columns.size()) - 1;
    for (const auto& [first, last] : rangesOf(changed))
        Q_EMIT dataChanged(index(int(first), 0), index(int(last), lastColumn));
    return true;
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
