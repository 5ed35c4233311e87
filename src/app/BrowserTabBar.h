#pragma once

#include <QPointer>
#include <QTabBar>

class QMimeData;

// The tab bar of a top-level window. Besides choosing, closing and reordering its tabs, a tab
// can be dragged away from it: dropped on a tab bar it joins that bar at the drop point,
// dropped anywhere else it asks for a window of its own, and a drag given up with Escape leaves
// it where it was. Each tab's data is the object the tab shows; a drag carries that object, and
// what moving it means is the owner's. Main thread only.
class BrowserTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit BrowserTabBar(QWidget* parent = nullptr);
    ~BrowserTabBar() override;

    // The drag data carrying `tab`, for a drag within this process.
    static QMimeData* dragData(QObject* tab);
    // The tab that `data` carries while a bar of this process still shows it; none for any
    // other data. Data from another process is never read: it names nothing here, and reading
    // it would wait on that process.
    static QObject* draggedTab(const QMimeData* data);
    // Where a tab dropped at `pos` goes: before the first tab whose middle lies right of it.
    int dropIndex(const QPoint& pos) const;

Q_SIGNALS:
    // The drag of `tab` was let go where no tab bar took it, with the pointer at `globalPos`.
    void tabDraggedOut(QObject* tab, const QPoint& globalPos);
    // `tab` was dropped on this bar, to go at `index`.
    void tabDropped(QObject* tab, int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void dragOut(QMouseEvent* event);
    void showDropIndex(int index);
    bool showsTab(const QObject* tab) const;

    // The tab under the left button's press, until the button is let go or the tab leaves.
    QPointer<QObject> m_pressedTab;
    QPoint m_pressPos;
    // Where a tab dragged over the bar would go, -1 while none is.
    int m_dropIndex = -1;
};
