#pragma once

#include "FileItem.h"
#include "SortComparator.h"
#include "VisibleChange.h"
#include "VisibleList.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// The items a window shows: its items filtered by a text and sorted, folders first. A small
// list is computed when it is first read after a change; a large one on the listing pool, so
// that no window stalls on the sort of a huge folder. Until a large list arrives, the previous
// one stays readable, and a list that arrives after newer inputs is dropped. Main thread only.
class VisibleItems : public QObject {
    Q_OBJECT
public:
    // What a list is made from besides the items.
    struct Recipe {
        QString filter; // blanks trimmed; empty keeps every item
        SortOrder order;
        bool operator==(const Recipe& other) const = default;
    };
    // A list made off the main thread, with what it was made from, and how it differs from
    // the list it was patched from; no change when it was made afresh.
    struct Computed {
        VisibleList list;
        Recipe recipe;
        std::optional<VisibleChange> change = std::nullopt;
    };

    // Below this many items a list is computed on the spot: it takes a few milliseconds, and
    // typing a filter in a small folder shows its result at once.
    static constexpr qsizetype kComputedOnTheSpot = 5000;

    // The filter and sort themselves. Safe on any thread.
    static VisibleList compute(const QList<FileItem>& items, const Recipe& recipe);

    // The list compute() makes from `items`, told as a change of `visible`, which `recipe` made
    // from the items before: those without the items at `removed`, with the items at
    // `replaced` read again in their places (both ascending indexes of the items before) and
    // with `added` items after them. A few changed entries of a large folder cost a walk of the
    // list instead of a sort. An entry read again keeps its row, with its new values, unless
    // its new values move it among the rows. Safe on any thread.
    static Computed patch(const VisibleList& visible, const QList<FileItem>& items,
                          const std::vector<qsizetype>& removed, const std::vector<qsizetype>& replaced,
                          qsizetype added, const Recipe& recipe);

    explicit VisibleItems(QObject* parent = nullptr);

    const VisibleList& list() const;
    // How list() differs from the list before it, when whoever made it said so.
    const std::optional<VisibleChange>& change() const { return m_change; }
    // The items of the list for the newest inputs, in no particular order: the list itself,
    // or, while a large one is on its way, the items its filter keeps.
    VisibleList members() const;
    // Whether a large list for the newest inputs is still being computed.
    bool isPending() const { return m_pending; }

    // New inputs; `computed` is taken as the list when it was made from the same recipe.
    // Announces `changed` at once, and again when a large list arrives.
    void update(const QList<FileItem>& items, const Recipe& recipe, std::optional<Computed> computed = std::nullopt);

Q_SIGNALS:
    void changed();

private:
    void computeLater();

    QList<FileItem> m_items;
    Recipe m_recipe;
    mutable VisibleList m_list;
    std::optional<VisibleChange> m_change;
    mutable bool m_stale = false;
    bool m_pending = false;
    // The generation of the newest inputs: a list computed for older ones is dropped.
    std::shared_ptr<std::atomic<quint64>> m_latest;
};
