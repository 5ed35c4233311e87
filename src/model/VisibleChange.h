#pragma once

#include "FileItem.h"
#include "VisibleList.h"

#include <QList>

#include <optional>

// How a visible list differs from the list it replaces, for a view to move its rows along
// instead of showing the new list afresh: the rows removed, as ranges of the old list's rows;
// the rows inserted, as ranges of the new list's; the rows kept whose values changed, as
// ranges of the new list's. Each sorted, none touching the next. Whoever makes a list from
// another and knows what it changed says so; else the change is found by comparing ids. It
// names both lists by their serials and holds neither. A plain value.
class VisibleChange {
public:
    // The rows `first` to `last`.
    struct Rows {
        qsizetype first = 0;
        qsizetype last = 0;
        bool operator==(const Rows& other) const = default;
    };

    // Beyond this many removed and inserted ranges a reset is cheaper for the views than the
    // ranges, and a change that large (a new filter in a busy folder) has no scroll position
    // worth keeping.
    static constexpr qsizetype kMostRanges = 64;

    // The change from `before` to `after` by their ids: the rows kept keep their order in
    // both lists, and an item that moved against the others is removed and inserted. None
    // when the lists have no row in common or part more than kMostRanges times. A few rows
    // changed anywhere in a large list cost a walk of both lists, not an index of every id.
    static std::optional<VisibleChange> between(const VisibleList& before, const VisibleList& after);

    // A change from `before` that changes nothing yet. It is made row by row, each call in
    // ascending rows of its kind, and leads to the list named by `madeInto`.
    explicit VisibleChange(const VisibleList& before);
    void remove(qsizetype oldRow);
    void insert(qsizetype newRow);
    // An item kept as row `newRow`, `was` before and `is` now.
    void keep(qsizetype newRow, const FileItem& was, const FileItem& is);
    void madeInto(const VisibleList& after);

    // Whether it is the change from `before` to `after`, these very lists.
    bool isBetween(const VisibleList& before, const VisibleList& after) const;
    const QList<Rows>& removed() const { return m_removed; }
    const QList<Rows>& inserted() const { return m_inserted; }
    const QList<Rows>& changed() const { return m_changed; }
    qsizetype rangeCount() const { return m_removed.size() + m_inserted.size(); }

private:
    quint64 m_from = 0;
    quint64 m_to = 0;
    QList<Rows> m_removed;
    QList<Rows> m_inserted;
    QList<Rows> m_changed;
};
