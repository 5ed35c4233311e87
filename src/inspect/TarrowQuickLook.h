#pragma once

#include "PreviewPanel.h"

#include <QPointer>
#include <QStringList>

class TarrowState;

// What feeds the preview panel: Space opens it on the selected items a window shows (in the
// window's order, leaving out what its filter hides) or closes it, whichever window is
// active. While it previews a single item, the arrow keys pressed in the panel move that
// window's selection to the previous or next item it shows, and the panel follows; with
// several items they are the panel's own. One instance for the whole run; main thread only.
class TarrowQuickLook : public PreviewPanel::Source {
public:
    static TarrowQuickLook& shared();

    // Closes the panel when it is open; otherwise opens it on `state`'s visible selected items,
    // unless there are none.
    void toggle(TarrowState* state);

    int numberOfPreviewItems() override { return int(m_urls.size()); }
    QString previewItemAt(int index) override { return m_urls.at(index); }
    bool handle(QEvent* event) override;

    const QStringList& urls() const { return m_urls; }

private:
    TarrowQuickLook() = default;

    // The window whose selection was previewed last.
    QPointer<TarrowState> m_state;
    QStringList m_urls;
};
