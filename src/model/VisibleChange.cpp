#include "VisibleChange.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <tuple>
#include <utility>

namespace {
// Texts equal by code units. A list patched from another shares its texts with it, which a
// reload of a large folder then compares without reading them.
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

// Appends `row` to the last range when it follows it, else as a range of its own.
void append(QList<VisibleChange::Rows>& ranges, qsizetype row)
{
    if (!ranges.isEmpty() && ranges.last().last + 1 == row)
        ranges.last().last = row;
    else
        ranges.append({row, row});
}

// The rows of `before` in [first, second) kept as rows of `after` in its [first, second), as
// pairs of their old and new index in the order of both lists; none when the lists part more
// than kMostRanges times. Both are walked in step while their ids match; where they part, the
// rows where they meet again, with the fewest rows skipped, are looked for in windows that
// double from the parting point.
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
        if (++partings > VisibleChange::kMostRanges)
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
} // namespace

std::optional<VisibleChange> VisibleChange::between(const VisibleList& before, const VisibleList& after)
{
    // The rows kept: a common head and tail by a plain walk (a reload that adds or removes a
    // few items), then the middle.
    const qsizetype oldCount = before.size();
    const qsizetype newCount = after.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && sameText(before.at(head).id, after.at(head).id))
        ++head;
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head
           && sameText(before.at(oldCount - 1 - tail).id, after.at(newCount - 1 - tail).id))
        ++tail;
    const std::optional<QList<std::pair<qsizetype, qsizetype>>> middle =
        keptRows(before, {head, oldCount - tail}, after, {head, newCount - tail});
    if (!middle || head + tail + middle->size() == 0)
        return std::nullopt;

    // Between two kept rows, the old rows there are removed and the new ones inserted.
    VisibleChange change(before);
    const auto keepRow = [&](qsizetype oldRow, qsizetype newRow) {
        change.keep(newRow, before.at(oldRow), after.at(newRow));
    };
    std::pair<qsizetype, qsizetype> previous{head - 1, head - 1};
    const auto replaceUpTo = [&](qsizetype oldEnd, qsizetype newEnd) {
        for (qsizetype row = previous.first + 1; row < oldEnd; ++row)
            change.remove(row);
        for (qsizetype row = previous.second + 1; row < newEnd; ++row)
            change.insert(row);
    };
    for (qsizetype row = 0; row < head; ++row)
        keepRow(row, row);
    for (const auto& [oldRow, newRow] : *middle) {
        replaceUpTo(oldRow, newRow);
        keepRow(oldRow, newRow);
        previous = {oldRow, newRow};
    }
    replaceUpTo(oldCount - tail, newCount - tail);
    for (qsizetype back = tail; back > 0; --back)
        keepRow(oldCount - back, newCount - back);
    if (change.rangeCount() > kMostRanges)
        return std::nullopt;
    change.madeInto(after);
    return change;
}

VisibleChange::VisibleChange(const VisibleList& before)
    : m_from(before.serial())
{
}

void VisibleChange::remove(qsizetype oldRow)
{
    append(m_removed, oldRow);
}

void VisibleChange::insert(qsizetype newRow)
{
    append(m_inserted, newRow);
}

void VisibleChange::keep(qsizetype newRow, const FileItem& was, const FileItem& is)
{
    if (!sameValues(was, is))
        append(m_changed, newRow);
}

void VisibleChange::madeInto(const VisibleList& after)
{
    m_to = after.serial();
}

bool VisibleChange::isBetween(const VisibleList& before, const VisibleList& after) const
{
    return m_from == before.serial() && m_to == after.serial();
}
