/*
 * Serves the preview panel as its source, as a single instance. toggle() either closes a visible
 * panel or gathers the window's selected items in display order, stores that window and the list,
 * and presents the panel on it. The panel then reads the list through numberOfPreviewItems() and
 * previewItemAt(). handle() takes arrow keys only while one item is previewed and moves both the
 * window's selection and the stored list to the neighbouring visible item.
 */
#include "TarrowQuickLook.h"

#include "model/TarrowState.h"

#include <QKeyEvent>

TarrowQuickLook& TarrowQuickLook::shared()
{
    static TarrowQuickLook instance;
    return instance;
}

void TarrowQuickLook::toggle(TarrowState* state)
{
    // When no panel is visible, the toggle falls through to opening one.
    if (PreviewPanel::exists() && PreviewPanel::shared().isVisible()) {
        PreviewPanel::shared().close();
        return;
    }
    if (!state)
        return;
    QStringList urls;
    const QSet<QString>& selection = state->selection();
    // Walking the visible list rather than the unordered selection gives the window's order and
    // leaves out selected items the filter hides. Example: visible a, b, c and selection {c, a, x}
    // give [a, c].
    for (const FileItem& item : state->visibleItems()) {
        if (selection.contains(item.id))
            urls.append(item.id);
    }
    if (urls.isEmpty())
        return;
    // The state and the list are set before reloadData(), which reads them back through this
    // source.
    m_state = state;
    m_urls = urls;
    PreviewPanel& panel = PreviewPanel::shared();
    panel.setSource(this);
    panel.reloadData();
    panel.present();
}

bool TarrowQuickLook::handle(QEvent* event)
{
    // Returning false leaves the key to the panel: other events, a closed window (null QPointer),
    // or a preview of several items.
    if (event->type() != QEvent::KeyPress || !m_state || m_urls.size() != 1)
        return false;
    int step = 0;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = 1;
        break;
    default:
        return false;
    }
    const VisibleList& items = m_state->visibleItems();
    qsizetype index = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id == m_urls.first()) {
            index = i;
            break;
        }
    }
    // Taken even when nothing moves: at either end, or with the item gone from the listing,
    // the panel must not step on its own.
    const qsizetype next = index + step;
    // Example: three items with the current one at index 2 and Right pressed give next = 3, which
    // is not below 3, so the key is swallowed.
    if (index < 0 || next < 0 || next >= items.size())
        return true;
    const QString id = items.at(next).id;
    // The selection and the list change before reloadData(), so the panel shows the new item.
    m_state->setSelection({id});
    m_urls = {id};
    PreviewPanel::shared().reloadData();
    return true;
}
