#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QAbstractItemView;
class TarrowState;
class VisibleItemsModel;

// Keeps a folder view's current item, where its arrow keys go on from, on the window's
// selection whenever the selection comes from anywhere but the view itself, and scrolls to what
// the window asks to reveal (TarrowState::pendingReveal: a file to show, the folder left by
// going up, a rename, a paste, a new item), also when its row comes only with a later listing.
// A selection that only changed (another program removed a selected item) never moves the
// view. Rows that come back (a filter taken away) show selected again when they still are.
// Main thread only.
class SelectionCursor : public QObject {
    Q_OBJECT
public:
    // Shows `rows` selected in a view that keeps a selection of its own: all the selected rows,
    // sorted, in place of any shown before, or (`adding`) rows to show selected as well.
    using ShowRows = std::function<void(const QList<int>& rows, bool adding)>;

    SelectionCursor(TarrowState* state, QAbstractItemView* view, VisibleItemsModel* model, ShowRows showRows = {});

    // The view writes `ids` into the window's selection itself, standing on `current` (or, when
    // that is not valid, where it already stands).
    void viewWrites(const QSet<QString>& ids, const QModelIndex& current = {});
    // While the cursor moves the view's current item or selection, which the view must not take
    // for the user's doing.
    bool isFollowing() const { return m_following; }
    // Runs `move`, the own move of the current item of `view`, which shows `model`: one that a
    // change being published makes (another program removed the row that held it) is no move
    // of the user's, and the view stays where the user scrolled it. Also while the view is made,
    // before its cursor exists.
    static void currentMoves(QAbstractItemView* view, const VisibleItemsModel* model, const std::function<void()>& move);
    // Where a key that moves the keyboard cursor goes while nothing is selected, wherever rows
    // that came and went left the cursor: Up, Left, Page Up and End to the last row, Down,
    // Right, Page Down and Home to the first. None while something is selected, when nothing is
    // listed, or for any other key.
    std::optional<int> startRow(int key) const;

private:
    void follow(bool rowsReset);
    void rowsArrived(int first, int last);
    // Scrolls to the window's pending reveal when one of its rows is listed, and tells the
    // window it is shown.
    void reveal();
    // Makes `row` the current one; `anchored`: also where a Shift selection starts.
    void setCurrent(int row, bool anchored);

    QPointer<TarrowState> m_state;
    QAbstractItemView* m_view = nullptr;
    VisibleItemsModel* m_model = nullptr;
    ShowRows m_showRows;
    // The selection the view shows; reading it back would only disturb a selection the user is
    // still making (a Shift or drag selection).
    std::optional<QSet<QString>> m_shown;
    // A reveal waits for the rest of a change being published; the user's own selection
    // meanwhile leaves nothing to reveal.
    bool m_revealQueued = false;
    bool m_following = false;
};
