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
    connect(state, &TarrowState::selectionChanged, this, [this] { follow(false); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { follow(true); });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsArrived(first, last); });
    follow(true);
}

void SelectionCursor::viewWrites(const QSet<QString>& ids, const QModelIndex& current)
{
    m_shown = ids;
    m_revealPending = false;
    m_revealQueued = false;
    if (current.isValid()) {
        const QScopedValueRollback following(m_following, true);
        setCurrent(current.row(), true);
    }
}

std::optional<int> SelectionCursor::startRow(int key) const
{
    const int count = m_model->rowCount();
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
    if (!rowsReset && m_shown == selection)
        return;
    const QScopedValueRollback following(m_following, true);
    const bool reveal = (!rowsReset && !selection.isEmpty()) || m_revealPending;
    m_shown = selection;
    m_revealQueued = false;
    QList<int> rows;
    rows.reserve(selection.size());
    for (const QString& id : selection) {
        const int row = m_model->row(id);
        if (row >= 0)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    m_revealPending = reveal && rows.isEmpty();
    int cursor = -1;
    if (!rows.isEmpty()) {
        // The current item stays where it is when it is one of the selected.
        const QModelIndex current = m_view->currentIndex();
        const bool currentSelected = current.isValid() && std::binary_search(rows.cbegin(), rows.cend(), current.row());
        cursor = currentSelected ? current.row() : rows.first();
        setCurrent(cursor, true);
    }
    if (m_showRows)
        m_showRows(rows, false);
    if (reveal && cursor >= 0)
        revealCurrent();
}

void SelectionCursor::revealCurrent()
{
    m_revealQueued = false;
    // Rows just published are laid out only later; the scroll needs their extent now.
    m_view->doItemsLayout();
    m_view->scrollTo(m_view->currentIndex());
}

void SelectionCursor::rowsArrived(int first, int last)
{
    if (!m_state || m_state->selection().isEmpty())
        return;
    QList<int> rows;
    for (int row = first; row <= last; ++row) {
        if (m_state->selection().contains(m_model->item(row).id))
            rows.append(row);
    }
    if (rows.isEmpty())
        return;
    const QScopedValueRollback following(m_following, true);
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || !m_state->selection().contains(m_model->item(current.row()).id))
        setCurrent(rows.first(), false);
    if (m_showRows)
        m_showRows(rows, true);
    // Scrolled once the whole change is published and laid out: later ranges of it can still
    // move the row or change the extent of the view.
    if (std::exchange(m_revealPending, false) && !m_revealQueued) {
        m_revealQueued = true;
        QMetaObject::invokeMethod(
            this, [this] {
                if (m_revealQueued)
                    revealCurrent();
            },
            Qt::QueuedConnection);
    }
}
