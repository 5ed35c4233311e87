#include "VisibleItems.h"

#include "ItemLists.h"

#include "platform/FreedMemory.h"
#include "platform/ParallelRuns.h"
#include "platform/Queues.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <QCollator>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <vector>

namespace {
// A run of the filter, the keys, the sort or the copy is worth a thread of its own from this
// many items on; a few threads share the work of a large folder well.
constexpr size_t kItemsPerRun = 8192;
constexpr size_t kMaxRuns = 4;
// From this many shown items, the memory of their sort keys is given back once they are sorted.
constexpr size_t kMemoryGivenBackFrom = 500000;

bool matches(const FileItem& item, const QString& needle)
{
    return Text::nfc(item.name).contains(needle, Qt::CaseInsensitive);
}

// Whether `left` goes before `right` by `order`, one comparator after the other. `localized`
// compares the two items' texts of one comparator (its index, and whether it is the name) in
// the localized standard order.
template <typename Localized>
bool goesBefore(const SortOrder& order, const FileItem& left, const FileItem& right, Localized localized)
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
            return comparator.ascending ? result < 0 : result > 0;
    }
    return false;
}

// The indexes of the items whose names contain `filter`; all of them for an empty filter.
std::vector<qsizetype> keptIndexes(const QList<FileItem>& items, const QString& filter)
{
    const size_t count = size_t(items.size());
    std::vector<qsizetype> kept;
    if (filter.isEmpty()) {
        kept.resize(count);
        for (size_t i = 0; i < count; ++i)
            kept[i] = qsizetype(i);
        return kept;
    }
    const QString needle = Text::nfc(filter);
    const size_t runs = ParallelRuns::runsFor(count, kItemsPerRun, kMaxRuns);
    std::vector<std::vector<qsizetype>> found(runs);
    ParallelRuns::run(count, runs, [&](size_t run, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (matches(items.at(qsizetype(i)), needle))
                found[run].push_back(qsizetype(i));
        }
    });
    for (const std::vector<qsizetype>& run : found)
        kept.insert(kept.end(), run.begin(), run.end());
    return kept;
}

QList<FileItem> filteredAndSorted(const QList<FileItem>& items, const QString& filter, const SortOrder& order)
{
    const std::vector<qsizetype> kept = keptIndexes(items, filter);
    const size_t runs = ParallelRuns::runsFor(kept.size(), kItemsPerRun, kMaxRuns);

    // Collation keys are built once per item and text field: comparing keys is several times
    // faster than collating the texts at every comparison. Every run has a collator of its own.
    std::vector<std::vector<std::optional<QCollatorSortKey>>> keys(size_t(order.size()));
    for (qsizetype c = 0; c < order.size(); ++c) {
        const SortComparator& comparator = order.at(c);
        const SortComparator::Field field = comparator.field;
        const bool textField = field == SortComparator::Field::name || field == SortComparator::Field::kind;
        if (!textField || comparator.comparison != SortComparator::Comparison::localizedStandard)
            continue;
        std::vector<std::optional<QCollatorSortKey>>& column = keys[size_t(c)];
        column.resize(kept.size());
        ParallelRuns::run(kept.size(), runs, [&](size_t, size_t begin, size_t end) {
            const QCollator collator = Text::standardCollator();
            for (size_t k = begin; k < end; ++k) {
                const FileItem& item = items.at(kept[k]);
                column[k] = collator.sortKey(field == SortComparator::Field::name ? item.name : item.kind);
            }
        });
    }
    Trace::mark("sort keys");

    const auto precedes = [&](size_t a, size_t b) {
        return goesBefore(order, items.at(kept[a]), items.at(kept[b]),
                          [&](qsizetype c, bool) { return keys[size_t(c)][a]->compare(*keys[size_t(c)][b]); });
    };
    // Each run is sorted on a thread of its own, then neighbouring runs are merged, pairs at
    // once: stable sorts of runs in order and stable merges give the one stable sort.
    std::vector<size_t> positions(kept.size());
    for (size_t p = 0; p < positions.size(); ++p)
        positions[p] = p;
    ParallelRuns::run(positions.size(), runs, [&](size_t, size_t begin, size_t end) {
        std::stable_sort(positions.begin() + qsizetype(begin), positions.begin() + qsizetype(end), precedes);
    });
    const size_t perRun = (positions.size() + runs - 1) / runs;
    for (size_t width = perRun; width < positions.size(); width *= 2) {
        const size_t merges = (positions.size() + 2 * width - 1) / (2 * width);
        ParallelRuns::run(merges, merges, [&](size_t merge, size_t, size_t) {
            const auto begin = positions.begin() + qsizetype(merge * 2 * width);
            const auto middle = positions.begin() + qsizetype(std::min(positions.size(), (merge * 2 + 1) * width));
            const auto end = positions.begin() + qsizetype(std::min(positions.size(), (merge + 1) * 2 * width));
            std::inplace_merge(begin, middle, end, precedes);
        });
    }
    std::stable_partition(positions.begin(), positions.end(),
                          [&](size_t p) { return items.at(kept[p]).isFolder; });
    // The keys of a million names take more room than the list made next: they go first, and
    // for a huge folder back to the system. Not for smaller ones: the walk of the heap and the
    // pages faulted in again by the next selection or filter cost more than the room is worth.
    keys = {};
    if (kept.size() >= kMemoryGivenBackFrom)
        FreedMemory::giveBack();
    Trace::mark("sorted");

    QList<FileItem> visible(qsizetype(positions.size()));
    FileItem* out = visible.data();
    ParallelRuns::run(positions.size(), runs, [&](size_t, size_t begin, size_t end) {
        for (size_t p = begin; p < end; ++p)
            out[p] = items.at(kept[positions[p]]);
    });
    return visible;
}
} // namespace

QList<FileItem> VisibleItems::compute(const QList<FileItem>& items, const Recipe& recipe)
{
    return filteredAndSorted(items, recipe.filter, recipe.order);
}

QList<FileItem> VisibleItems::patch(const QList<FileItem>& visible, const QSet<QString>& gone,
                                    const QList<FileItem>& added, const Recipe& recipe)
{
    const QString needle = Text::nfc(recipe.filter);
    const QCollator collator = Text::standardCollator();
    const auto precedes = [&](const FileItem& left, const FileItem& right) {
        return goesBefore(recipe.order, left, right, [&](qsizetype, bool byName) {
            return collator.compare(byName ? left.name : left.kind, byName ? right.name : right.kind);
        });
    };
    // Folders come first: the files begin at the first item that is not a folder.
    const auto firstFile = std::partition_point(visible.cbegin(), visible.cend(), [](const FileItem& i) { return i.isFolder; });
    std::vector<std::pair<qsizetype, FileItem>> inserted;
    for (const FileItem& item : added) {
        if (!needle.isEmpty() && !matches(item, needle))
            continue;
        // After every item it equals, as a stable sort places an item listed after them. The
        // items gone are still in place here, which moves no other item against it.
        const auto at = std::upper_bound(item.isFolder ? visible.cbegin() : firstFile,
                                         item.isFolder ? firstFile : visible.cend(), item, precedes);
        inserted.emplace_back(at - visible.cbegin(), item);
    }
    // Added items bound for the same place go in their own order, a tie in the order listed.
    std::stable_sort(inserted.begin(), inserted.end(), [&](const auto& left, const auto& right) {
        if (left.first != right.first)
            return left.first < right.first;
        return left.second.isFolder != right.second.isFolder ? left.second.isFolder
                                                              : precedes(left.second, right.second);
    });
    return ItemLists::spliced(visible, ItemLists::indexesOf(visible, gone), inserted);
}

VisibleItems::VisibleItems(QObject* parent)
    : QObject(parent)
    , m_latest(std::make_shared<std::atomic<quint64>>(0))
{
}

const QList<FileItem>& VisibleItems::list() const
{
    if (m_stale) {
        m_list = compute(m_items, m_recipe);
        m_stale = false;
    }
    return m_list;
}

QList<FileItem> VisibleItems::members() const
{
    if (!m_pending)
        return list();
    QList<FileItem> kept;
    for (qsizetype index : keptIndexes(m_items, m_recipe.filter))
        kept.append(m_items.at(index));
    return kept;
}

void VisibleItems::update(const QList<FileItem>& items, const Recipe& recipe, std::optional<Computed> computed)
{
    // The same items (a shared copy) under the same recipe: nothing to compute again, and a
    // list on its way is still the right one.
    const bool same = items.constData() == m_items.constData() && items.size() == m_items.size() && recipe == m_recipe;
    m_items = items;
    m_recipe = recipe;
    if (computed && computed->recipe == recipe) {
        m_latest->fetch_add(1);
        m_list = std::move(computed->list);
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
}

void VisibleItems::computeLater()
{
    // What was never computed is not worth computing now: the previous list stays shown.
    m_stale = false;
    m_pending = true;
    const quint64 generation = m_latest->fetch_add(1) + 1;
    const std::shared_ptr<std::atomic<quint64>> latest = m_latest;
    const QPointer<QObject> self(this);
    Queues::listing().start([self, latest, generation, items = m_items, recipe = m_recipe] {
        // Typing a filter in a huge folder queues one list per key; only the newest is wanted.
        if (latest->load() != generation)
            return;
        QList<FileItem> list = compute(items, recipe);
        Queues::onMain(self, [self, generation, list = std::move(list)]() mutable {
            auto* visible = static_cast<VisibleItems*>(self.data());
            if (visible->m_latest->load() != generation)
                return;
            visible->m_list = std::move(list);
            visible->m_pending = false;
            Q_EMIT visible->changed();
        });
    });
}
