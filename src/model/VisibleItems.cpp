#include "VisibleItems.h"

#include "ItemLists.h"

#include "platform/CollationKeys.h"
#include "platform/ParallelRuns.h"
#include "platform/Queues.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <QCollator>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {
// The filter, the keys and the sort share a large folder's work among threads as its lists do.
using ItemLists::kItemsPerRun;
using ItemLists::kMaxRuns;

// Frees lists no longer shown on the computing pool when they are large: freeing every item of
// a large folder would hold the window's thread longer than showing what replaced them. The
// window must have let go of them first, so that the pool frees them.
void freeBeside(std::pair<QList<FileItem>, VisibleList> lists)
{
    if (lists.first.size() + lists.second.items().size() >= VisibleItems::kComputedOnTheSpot)
        Queues::computing().start([lists = std::move(lists)] {});
}

bool matches(const FileItem& item, const QString& needle)
{
    return Text::nfc(item.name).contains(needle, Qt::CaseInsensitive);
}

// How `left` compares with `right` by `order`, one comparator after the other: below zero when
// it goes before, above zero when after, zero when they tie on every comparator. `localized`
// compares the two items' texts of one comparator (its index, and whether it is the name) in
// the localized standard order.
template <typename Localized>
int compared(const SortOrder& order, const FileItem& left, const FileItem& right, Localized localized)
{
    for (qsizetype c = 0; c < order.size(); ++c) {
        const SortComparator& comparator = order.at(c);
        int result = 0;
        switch (comparator.field) {
        case SortComparator::Field::name:
        case SortComparator::Field::kind: {
            const bool byName = comparator.field == SortComparator::Field::name;
            if (comparator.comparison == SortComparator::Comparison::plain)
                result = QString::compare(byName ? left.name : left.kind, byName ? right.name : right.kind);
            else
                result = localized(c, byName);
            break;
        }
        case SortComparator::Field::modified:
            result = left.modified < right.modified ? -1 : (right.modified < left.modified ? 1 : 0);
            break;
        case SortComparator::Field::size:
            result = left.size < right.size ? -1 : (right.size < left.size ? 1 : 0);
            break;
        }
        if (result != 0)
            return comparator.ascending ? result : -result;
    }
    return 0;
}

// The items whose names contain a filter: all of them for an empty one, without a table of
// a million indexes that say so.
struct Kept {
    size_t count = 0;
    std::optional<std::vector<qsizetype>> indexes;

    size_t size() const { return count; }
    bool all(const QList<FileItem>& items) const { return count == size_t(items.size()); }
    qsizetype operator[](size_t k) const { return indexes ? (*indexes)[k] : qsizetype(k); }
};

Kept keptItems(const QList<FileItem>& items, const QString& filter)
{
    const size_t count = size_t(items.size());
    if (filter.isEmpty())
        return {count, std::nullopt};
    const QString needle = Text::nfc(filter);
    const size_t runs = ParallelRuns::runsFor(count, kItemsPerRun, kMaxRuns);
    std::vector<std::vector<qsizetype>> found(runs);
    ParallelRuns::run(count, runs, [&](size_t run, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (matches(items.at(qsizetype(i)), needle))
                found[run].push_back(qsizetype(i));
        }
    });
    std::vector<qsizetype> indexes;
    for (const std::vector<qsizetype>& run : found)
        indexes.insert(indexes.end(), run.begin(), run.end());
    return {indexes.size(), std::move(indexes)};
}

// The indexes in `items` of the kept items, in sorted order. A folder holds fewer than four
// billion entries.
QList<quint32> sortedIndexes(const QList<FileItem>& items, const Kept& kept, const SortOrder& order)
{
    const size_t runs = ParallelRuns::runsFor(kept.size(), kItemsPerRun, kMaxRuns);

    // Sorted as records that carry what most comparisons read: whether the item is a folder
    // (folders come first) and the first comparator's key, when it is a text's. Only a tie
    // reads the items themselves.
    struct Ranked {
        const char* key;
        quint32 position;
        bool folder;
    };
    std::vector<Ranked> ranked(kept.size());
    for (size_t k = 0; k < kept.size(); ++k)
        ranked[k] = {nullptr, quint32(k), items.at(kept[k]).isFolder};

    // Collation keys are built once per item and text field: comparing keys is several times
    // faster than collating the texts at every comparison. Every run has buffers of its own.
    // The first comparator's keys go straight into the records, the others' into columns.
    std::vector<std::vector<CollationKeys>> buffers(size_t(order.size()));
    std::vector<std::vector<const char*>> keys(size_t(order.size()));
    for (qsizetype c = 0; c < order.size(); ++c) {
        const SortComparator& comparator = order.at(c);
        const SortComparator::Field field = comparator.field;
        const bool textField = field == SortComparator::Field::name || field == SortComparator::Field::kind;
        if (!textField || comparator.comparison != SortComparator::Comparison::localizedStandard)
            continue;
        std::vector<const char*>& column = keys[size_t(c)];
        if (c > 0)
            column.resize(kept.size());
        buffers[size_t(c)].resize(runs);
        ParallelRuns::run(kept.size(), runs, [&](size_t run, size_t begin, size_t end) {
            CollationKeys& buffer = buffers[size_t(c)][run];
            const auto text = [&](size_t k) -> const QString& {
                const FileItem& item = items.at(kept[k]);
                return field == SortComparator::Field::name ? item.name : item.kind;
            };
            for (size_t k = begin; k < end; ++k)
                (c == 0 ? ranked[k].key : column[k]) = buffer.add(text(k));
        });
    }
    Trace::mark("sort keys");

    const bool firstAscending = order.isEmpty() || order.first().ascending;
    // Items that tie on every comparator go in listing order: with that last rule no two
    // records tie, so a sort in place gives what a stable sort gives, without the stable sort's
    // buffer of a million records.
    const auto precedes = [&](const Ranked& a, const Ranked& b) {
        if (a.folder != b.folder)
            return a.folder;
        if (a.key) {
            const int result = CollationKeys::compare(a.key, b.key);
            if (result != 0)
                return firstAscending ? result < 0 : result > 0;
        }
        const int result = compared(order, items.at(kept[a.position]), items.at(kept[b.position]), [&](qsizetype c, bool) {
            return c == 0 ? CollationKeys::compare(a.key, b.key)
                          : CollationKeys::compare(keys[size_t(c)][a.position], keys[size_t(c)][b.position]);
        });
        return result != 0 ? result < 0 : a.position < b.position;
    };
    // Each run is sorted on a thread of its own, then neighbouring runs are merged, pairs at
    // once.
    ParallelRuns::run(ranked.size(), runs, [&](size_t, size_t begin, size_t end) {
        std::sort(ranked.begin() + qsizetype(begin), ranked.begin() + qsizetype(end), precedes);
    });
    const size_t perRun = (ranked.size() + runs - 1) / runs;
    for (size_t width = perRun; width < ranked.size(); width *= 2) {
        const size_t merges = (ranked.size() + 2 * width - 1) / (2 * width);
        ParallelRuns::run(merges, merges, [&](size_t merge, size_t, size_t) {
            const auto begin = ranked.begin() + qsizetype(merge * 2 * width);
            const auto middle = ranked.begin() + qsizetype(std::min(ranked.size(), (merge * 2 + 1) * width));
            const auto end = ranked.begin() + qsizetype(std::min(ranked.size(), (merge + 1) * 2 * width));
            std::inplace_merge(begin, middle, end, precedes);
        });
    }
    // The keys of a million names go before the indexes take their room.
    buffers.clear();
    keys.clear();
    QList<quint32> indexes(qsizetype(ranked.size()));
    for (size_t p = 0; p < ranked.size(); ++p)
        indexes[qsizetype(p)] = quint32(kept[ranked[p].position]);
    Trace::mark("sorted");
    return indexes;
}

bool inOrder(const QList<quint32>& indexes)
{
    for (qsizetype p = 0; p < indexes.size(); ++p) {
        if (indexes.at(p) != quint32(p))
            return false;
    }
    return true;
}
} // namespace

VisibleList VisibleItems::compute(const QList<FileItem>& items, const Recipe& recipe)
{
    const Kept kept = keptItems(items, recipe.filter);
    QList<quint32> indexes = sortedIndexes(items, kept, recipe.order);
    if (kept.all(items) && inOrder(indexes))
        return VisibleList(items);
    return VisibleList(items, std::move(indexes));
}

VisibleItems::Computed VisibleItems::patch(const VisibleList& visible, const QList<FileItem>& items,
                                           const std::vector<qsizetype>& removed,
                                           const std::vector<qsizetype>& replaced, qsizetype added,
                                           const Recipe& recipe)
{
    const QString needle = Text::nfc(recipe.filter);
    const QCollator collator = Text::standardCollator();
    const auto shown = [&](qsizetype index) { return needle.isEmpty() || matches(items.at(index), needle); };
    // The list's own order over indexes into `items`: folders first, then the sort order, then
    // the listing order, as the stable sort gives it. No two items tie.
    const auto precedes = [&](qsizetype a, qsizetype b) {
        const FileItem& left = items.at(a);
        const FileItem& right = items.at(b);
        if (left.isFolder != right.isFolder)
            return left.isFolder;
        const int result = compared(recipe.order, left, right, [&](qsizetype, bool byName) {
            return collator.compare(byName ? left.name : left.kind, byName ? right.name : right.kind);
        });
        return result != 0 ? result < 0 : a < b;
    };

    // The rows kept, in their order, as indexes into `items`: an item kept moves up by the
    // items removed before it. An entry read again stays in its row while it still goes
    // between the rows kept around it, so that a view keeps its selection and editor there and
    // a touched file keeps its place among the files it ties with; else it is placed afresh.
    QList<quint32> order;
    order.reserve(visible.size());
    std::vector<qsizetype> goneRows;
    std::vector<qsizetype> toPlace;
    // Rows of `order` holding an entry read again, with the old row it kept.
    std::vector<std::pair<qsizetype, qsizetype>> readAgain;
    std::vector<bool> wasShown(replaced.size(), false);
    // The rows since the last row kept unchanged: those gone, and those read again, with their
    // new index (-1 when gone). Settled once the next unchanged row, which they must go
    // before, is known.
    std::vector<std::pair<qsizetype, qsizetype>> run;
    const auto settleRun = [&](qsizetype next) {
        for (const auto& [row, index] : run) {
            if (index >= 0 && shown(index) && (order.isEmpty() || precedes(qsizetype(order.last()), index))
                && (next < 0 || precedes(index, next))) {
                readAgain.emplace_back(order.size(), row);
                order.append(quint32(index));
                continue;
            }
            goneRows.push_back(row);
            if (index >= 0 && shown(index))
                toPlace.push_back(index);
        }
        run.clear();
    };
    for (qsizetype row = 0; row < visible.size(); ++row) {
        const qsizetype index = visible.itemIndex(row);
        const auto before = std::lower_bound(removed.cbegin(), removed.cend(), index);
        if (before != removed.cend() && *before == index) {
            run.emplace_back(row, -1);
            continue;
        }
        const qsizetype newIndex = index - (before - removed.cbegin());
        const auto again = std::lower_bound(replaced.cbegin(), replaced.cend(), index);
        if (again != replaced.cend() && *again == index) {
            wasShown[size_t(again - replaced.cbegin())] = true;
            run.emplace_back(row, newIndex);
            continue;
        }
        settleRun(newIndex);
        order.append(quint32(newIndex));
    }
    settleRun(-1);
    // Entries read again that the filter hid before, and the entries added.
    for (size_t r = 0; r < replaced.size(); ++r) {
        const qsizetype removedBefore = std::lower_bound(removed.cbegin(), removed.cend(), replaced[r]) - removed.cbegin();
        const qsizetype newIndex = replaced[r] - removedBefore;
        if (!wasShown[r] && shown(newIndex))
            toPlace.push_back(newIndex);
    }
    for (qsizetype index = items.size() - added; index < items.size(); ++index) {
        if (shown(index))
            toPlace.push_back(index);
    }

    // The items placed afresh go where they belong among the rows kept: a search of the kept
    // rows for each, not a walk of every row. An item placed before a kept row moves it down.
    VisibleChange change(visible);
    for (qsizetype row : goneRows)
        change.remove(row);
    std::sort(toPlace.begin(), toPlace.end(), precedes);
    std::vector<qsizetype> placedBefore;
    QList<quint32> merged;
    if (!toPlace.empty()) {
        merged.reserve(order.size() + qsizetype(toPlace.size()));
        auto keptFrom = order.cbegin();
        for (qsizetype index : toPlace) {
            keptFrom = std::upper_bound(keptFrom, order.cend(), quint32(index),
                                        [&](quint32 a, quint32 b) { return precedes(qsizetype(a), qsizetype(b)); });
            placedBefore.push_back(keptFrom - order.cbegin());
        }
        auto placed = toPlace.cbegin();
        for (qsizetype kept = 0; kept <= order.size(); ++kept) {
            for (; placed != toPlace.cend() && placedBefore[size_t(placed - toPlace.cbegin())] == kept; ++placed) {
                change.insert(merged.size());
                merged.append(quint32(*placed));
            }
            if (kept < order.size())
                merged.append(order.at(kept));
        }
        order = std::move(merged);
    }
    // The rows read again in place are told as changed where their values did.
    for (const auto& [keptRow, oldRow] : readAgain) {
        const qsizetype newRow =
            keptRow + (std::upper_bound(placedBefore.cbegin(), placedBefore.cend(), keptRow) - placedBefore.cbegin());
        change.keep(newRow, visible.at(oldRow), items.at(order.at(newRow)));
    }
    VisibleList list(items, std::move(order));
    change.madeInto(list);
    return {std::move(list), recipe, std::move(change)};
}

VisibleItems::VisibleItems(QObject* parent)
    : QObject(parent)
    , m_latest(std::make_shared<std::atomic<quint64>>(0))
{
}

const VisibleList& VisibleItems::list() const
{
    if (m_stale) {
        m_list = compute(m_items, m_recipe);
        m_stale = false;
    }
    return m_list;
}

VisibleList VisibleItems::members() const
{
    if (!m_pending)
        return list();
    const Kept kept = keptItems(m_items, m_recipe.filter);
    if (kept.all(m_items))
        return VisibleList(m_items);
    QList<quint32> indexes(qsizetype(kept.size()));
    for (size_t k = 0; k < kept.size(); ++k)
        indexes[qsizetype(k)] = quint32(kept[k]);
    return VisibleList(m_items, std::move(indexes));
}

void VisibleItems::update(const QList<FileItem>& items, const Recipe& recipe, std::optional<Computed> computed)
{
    // Held until whoever shows the lists has let go of them.
    std::pair<QList<FileItem>, VisibleList> previous(m_items, m_list);
    // The same items (a shared copy) under the same recipe: nothing to compute again, and a
    // list on its way is still the right one.
    const bool same = items.constData() == m_items.constData() && items.size() == m_items.size() && recipe == m_recipe;
    m_items = items;
    m_recipe = recipe;
    m_change.reset();
    if (computed && computed->recipe == recipe) {
        m_latest->fetch_add(1);
        m_list = std::move(computed->list);
        m_change = std::move(computed->change);
        m_stale = false;
        m_pending = false;
    } else if (!same && items.size() < kComputedOnTheSpot) {
        m_latest->fetch_add(1);
        m_stale = true;
        m_pending = false;
    } else if (!same) {
        computeLater();
    }
    Q_EMIT changed();
    freeBeside(std::move(previous));
}

void VisibleItems::computeLater()
{
    // What was never computed is not worth computing now: the previous list stays shown.
    m_stale = false;
    m_pending = true;
    const quint64 generation = m_latest->fetch_add(1) + 1;
    const std::shared_ptr<std::atomic<quint64>> latest = m_latest;
    const QPointer<QObject> self(this);
    Queues::computing().start([self, latest, generation, items = m_items, recipe = m_recipe] {
        // Typing a filter in a huge folder queues one list per key; only the newest is wanted.
        if (latest->load() != generation)
            return;
        VisibleList list = compute(items, recipe);
        Queues::onMain(self, [self, generation, list = std::move(list)]() mutable {
            auto* visible = static_cast<VisibleItems*>(self.data());
            if (visible->m_latest->load() != generation)
                return;
            VisibleList previous = std::exchange(visible->m_list, std::move(list));
            visible->m_change.reset();
            visible->m_pending = false;
            Q_EMIT visible->changed();
            freeBeside({{}, std::move(previous)});
        });
    });
}
