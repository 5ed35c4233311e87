#include "VisibleItems.h"

#include "platform/Queues.h"
#include "platform/Text.h"

#include <QCollator>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {
// The indexes of the items whose names contain `filter`; all of them for an empty filter.
std::vector<qsizetype> keptIndexes(const QList<FileItem>& items, const QString& filter)
{
    std::vector<qsizetype> kept;
    kept.reserve(size_t(items.size()));
    if (filter.isEmpty()) {
        for (qsizetype i = 0; i < items.size(); ++i)
            kept.push_back(i);
    } else {
        const QString needle = Text::nfc(filter);
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (Text::nfc(items.at(i).name).contains(needle, Qt::CaseInsensitive))
                kept.push_back(i);
        }
    }
    return kept;
}

QList<FileItem> filteredAndSorted(const QList<FileItem>& items, const QString& filter, const SortOrder& order)
{
    const std::vector<qsizetype> kept = keptIndexes(items, filter);

    // Collation keys are built once per item and text field: comparing keys is several times
    // faster than collating the texts at every comparison.
    const QCollator collator = Text::standardCollator();
    std::vector<std::vector<QCollatorSortKey>> keys(size_t(order.size()));
    for (qsizetype c = 0; c < order.size(); ++c) {
        const SortComparator& comparator = order.at(c);
        const SortComparator::Field field = comparator.field;
        const bool textField = field == SortComparator::Field::name || field == SortComparator::Field::kind;
        if (!textField || comparator.comparison != SortComparator::Comparison::localizedStandard)
            continue;
        std::vector<QCollatorSortKey>& column = keys[size_t(c)];
        column.reserve(kept.size());
        for (qsizetype index : kept) {
            const FileItem& item = items.at(index);
            column.push_back(collator.sortKey(field == SortComparator::Field::name ? item.name : item.kind));
        }
    }

    std::vector<size_t> positions(kept.size());
    for (size_t p = 0; p < positions.size(); ++p)
        positions[p] = p;
    const auto precedes = [&](size_t a, size_t b) {
        for (qsizetype c = 0; c < order.size(); ++c) {
            const SortComparator& comparator = order.at(c);
            const FileItem& left = items.at(kept[a]);
            const FileItem& right = items.at(kept[b]);
            int result = 0;
            switch (comparator.field) {
            case SortComparator::Field::name:
            case SortComparator::Field::kind:
                if (comparator.comparison == SortComparator::Comparison::plain) {
                    const bool byName = comparator.field == SortComparator::Field::name;
                    result = QString::compare(byName ? left.name : left.kind, byName ? right.name : right.kind);
                } else {
                    result = keys[size_t(c)][a].compare(keys[size_t(c)][b]);
                }
                break;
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
    };
    std::stable_sort(positions.begin(), positions.end(), precedes);
    std::stable_partition(positions.begin(), positions.end(),
                          [&](size_t p) { return items.at(kept[p]).isFolder; });

    QList<FileItem> visible;
    visible.reserve(qsizetype(positions.size()));
    for (size_t p : positions)
        visible.append(items.at(kept[p]));
    return visible;
}
} // namespace

QList<FileItem> VisibleItems::compute(const QList<FileItem>& items, const Recipe& recipe)
{
    return filteredAndSorted(items, recipe.filter, recipe.order);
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
