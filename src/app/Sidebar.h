#pragma once

#include "model/Place.h"

#include <QListWidget>
#include <QPointer>

#include <optional>

class QTimer;
class TarrowState;

// The navigation list at the left of a browser window: home, gallery, the cloud folders that
// exist, the pinned folders ("Fixados"), this computer and the mounted volumes. Every row that
// shows the window's place is highlighted. Pinned rows are reordered by dragging, unpinned or
// opened in a new window from their menu, and folders dropped between them are pinned there.
class Sidebar : public QListWidget {
    Q_OBJECT
public:
    explicit Sidebar(TarrowState* state, QWidget* parent = nullptr);

    // Raised by each "Tarrow.pinsChanged"; the pinned rows are rebuilt from the stored list.
    int pinsVersion() const { return m_pinsVersion; }

    // Where a drop at `pos` (viewport coordinates) lands in the pinned list: between two pinned
    // rows, at the top under the header, or at the end just below the last one; none outside
    // the pinned section.
    std::optional<int> dropOffset(const QPoint& pos) const;

    // Reads the rows anew (done on the next turn of the event loop after any change of the
    // window's model, and at once by the constructor).
    void rebuild();

    // The data format of a pinned row being dragged: its offset in the pinned list.
    static const QString& pinnedRowFormat();

Q_SIGNALS:
    // A pinned row's menu asks for `folder` in a new browser window.
    void openInNewWindowRequested(const QString& folder);

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QListWidgetItem* addRow(const QString& title, const QIcon& icon, const Place& place, int indent = 0);
    void rowClicked(QListWidgetItem* item);
    void rebuildSoon();
    std::optional<int> dropLineY(int offset) const;

    QPointer<TarrowState> m_state;
    int m_pinsVersion = 0;
    QTimer* m_pending = nullptr;
    std::optional<int> m_dropIndicator;
    // Where a left press landed: a move far enough from there drags the pinned row under it.
    std::optional<QPoint> m_pressPos;
};
