/*
 * Keeps a view's current row and shown selection in step with the window's state. Selection
 * changes and model resets run follow, which compares the state's selection with the copy last
 * shown and, when they differ or the rows were reset, moves the current row and passes the rows to
 * showRows. Inserted rows go through rowsArrived, which adds any selected ones and queues a reveal
 * for after the whole change. Each move the cursor makes sets m_following, and viewWrites records
 * the view's own selection first so that follow leaves it alone.
 */
#include "SelectionCursor.h"

#include "VisibleItemsModel.h"
#include "model/TarrowState.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QScopedValueRollback>

#include <utility>

SelectionCursor::SelectionCursor(TarrowState* state, QAbstractItemView* view, VisibleItemsModel* model,
                                 ShowRows showRows)
    : QObject(view), m_state(state), m_view(view), m_model(model), m_showRows(std::move(showRows))
{
    // This acts only when the state's selection differs from the one last shown.
    connect(state, &TarrowState::selectionChanged, this, [this] { follow(false); });
    connect(state, &TarrowState::pendingRevealChanged, this, &SelectionCursor::reveal);
    // A reset renumbers every row, so the selection is shown again even when it is unchanged.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { follow(true); });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsArrived(first, last); });
    follow(true);
}

void SelectionCursor::viewWrites(const QSet<QString>& ids, const QModelIndex& current)
{
    // Recording the ids makes the selectionChanged that follows find nothing to do; a queued
    // reveal is dropped.
    m_shown = ids;
    m_revealQueued = false;
    if (current.isValid()) {
        const QScopedValueRollback following(m_following, true);
        setCurrent(current.row(), true);
    }
}

std::optional<int> SelectionCursor::startRow(int key) const
{
    const int count = m_model->rowCount();
    // Nothing is returned while something is selected or the model is empty.
    if (!m_state || !m_state->selection().isEmpty() || count == 0)
        return std::nullopt;
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
        return 0;
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_PageUp:
    case Qt::Key_End:
        return count - 1;
    default:
        return std::nullopt;
    }
}

void SelectionCursor::setCurrent(int row, bool anchored)
{
    // Scrolled only when asked. Through the view's own setter the Shift key extends from here;
    // that setter also selects the row alone, which the selection shown next replaces.
    const bool autoScroll = m_view->hasAutoScroll();
    // Auto scroll is off while the current index moves, so setting it never scrolls; the earlier
    // setting comes back afterwards.
    m_view->setAutoScroll(false);
    const QModelIndex index = m_model->index(row, 0);
    if (anchored)
        m_view->setCurrentIndex(index);
    else
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_view->setAutoScroll(autoScroll);
}

void SelectionCursor::follow(bool rowsReset)
{
    if (!m_state)
        return;
    const QSet<QString>& selection = m_state->selection();
    if (rowsReset || m_shown != selection) {
        const QScopedValueRollback following(m_following, true);
        m_shown = selection;
        QList<int> rows;
        rows.reserve(selection.size());
        for (const QString& id : selection) {
            // Selected ids that are not listed, for example filtered out, have no row and are
            // skipped.
            const int row = m_model->row(id);
            if (row >= 0)
                rows.append(row);
        }
        // Sorting gives the topmost row first and makes binary_search valid, since a set has no
        // fixed order.
        std::sort(rows.begin(), rows.end());
        if (!rows.isEmpty()) {
            // The current item stays where it is when it is one of the selected.
            const QModelIndex current = m_view->currentIndex();
            // For example, with selected rows [2, 5, 9], a current row of 5 stays and a current
            // row of 3 moves to 2.
            const bool currentSelected = current.isValid() && std::binary_search(rows.cbegin(), rows.cend(), current.row());
            setCurrent(currentSelected ? current.row() : rows.first(), true);
        }
        // An empty list is passed too, so the view clears what it showed.
        if (m_showRows)
            m_showRows(rows, false);
    }
    // A reveal is tried on every follow, even when the selection is unchanged.
    reveal();
}

void SelectionCursor::reveal()
{
    // Clearing the flag keeps a queued call from revealing a second time.
    m_revealQueued = false;
    if (!m_state || m_state->pendingReveal().isEmpty())
        return;
    int first = -1;
    bool currentRevealed = false;
    const int current = m_view->currentIndex().row();
    for (const QString& id : m_state->pendingReveal()) {
        const int row = m_model->row(id);
        if (row < 0)
            continue;
        // The reveal goes to the topmost listed row: pending rows 7 and 3 give 3.
        if (first < 0 || row < first)
            first = row;
        currentRevealed = currentRevealed || row == current;
    }
    // Not listed yet: a later listing brings the row.
    if (first < 0)
        return;
    if (!currentRevealed) {
        const QScopedValueRollback following(m_following, true);
        setCurrent(first, true);
    }
    // Rows just published are laid out only later; the scroll needs their extent now.
    m_view->doItemsLayout();
    m_view->scrollTo(m_view->currentIndex());
    // This tells the window the reveal is shown.
    m_state->revealShown();
}

void SelectionCursor::rowsArrived(int first, int last)
{
    if (!m_state || m_state->selection().isEmpty())
        return;
    QList<int> rows;
    bool revealing = false;
    for (int row = first; row <= last; ++row) {
        const QString& id = m_model->item(row).id;
        if (m_state->selection().contains(id))
            rows.append(row);
        revealing = revealing || m_state->pendingReveal().contains(id);
    }
    if (rows.isEmpty())
        return;
    const QScopedValueRollback following(m_following, true);
    const QModelIndex current = m_view->currentIndex();
    // The current row moves only when it is not on a selected item. It is not anchored, so the
    // place where a Shift selection starts stays put.
    if (!current.isValid() || !m_state->selection().contains(m_model->item(current.row()).id))
        setCurrent(rows.first(), false);
    // Adding, so the rows already shown as selected stay selected.
    if (m_showRows)
        m_showRows(rows, true);
    // Scrolled once the whole change is published and laid out: later ranges of it can still
    // move the row or change the extent of the view.
    if (revealing && !m_revealQueued) {
        m_revealQueued = true;
        // The reveal is queued to run after the current events. The flag is checked again so that
        // viewWrites or an earlier reveal in between cancels it.
        QMetaObject::invokeMethod(
            this, [this] {
                if (m_revealQueued)
                    reveal();
            },
            Qt::QueuedConnection);
    }
}

void SelectionCursor::currentMoves(QAbstractItemView* view, const VisibleItemsModel* model, const std::function<void()>& move)
{
    const bool autoScroll = view->hasAutoScroll();
    // Auto scroll is turned off only while the model is publishing a change.
    if (model->isPublishing())
        view->setAutoScroll(false);
    move();
    view->setAutoScroll(autoScroll);
}
