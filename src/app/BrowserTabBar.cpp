#include "BrowserTabBar.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// The mark where a dragged tab would go.
constexpr int kDropMarkWidth = 3;

// A tab's drag data: the tab itself, which only this process can hand over. It offers no
// format, so other programs see nothing they could take.
class TabDragData : public QMimeData {
public:
    explicit TabDragData(QObject* tab) : m_tab(tab) {}
    QObject* tab() const { return m_tab; }

private:
    QPointer<QObject> m_tab;
};

// Notes an Escape pressed while a drag runs. The toolkit's drag loop takes every key and ends a
// drag given up without telling why; installed once that loop runs, this filter is asked before
// the loop's own.
class EscapeWatch : public QObject {
public:
    bool pressed() const { return m_pressed; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            m_pressed = true;
        return false;
    }

private:
    bool m_pressed = false;
};

// Every bar of the process, to tell a tab of an open window from any other object.
QList<const BrowserTabBar*>& liveBars()
{
    static QList<const BrowserTabBar*> bars;
    return bars;
}

} // namespace

BrowserTabBar::BrowserTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setAcceptDrops(true);
    liveBars().append(this);
}

BrowserTabBar::~BrowserTabBar()
{
    liveBars().removeOne(this);
}

QMimeData* BrowserTabBar::dragData(QObject* tab)
{
    return new TabDragData(tab);
}

QObject* BrowserTabBar::draggedTab(const QMimeData* data)
{
    // A drag from another process comes as the toolkit's own data, which reads its formats
    // from that process on request: it is told apart by its type alone.
    const auto* tabData = dynamic_cast<const TabDragData*>(data);
    QObject* tab = tabData ? tabData->tab() : nullptr;
    if (!tab)
        return nullptr;
    const QList<const BrowserTabBar*>& bars = liveBars();
    return std::any_of(bars.cbegin(), bars.cend(), [tab](const BrowserTabBar* bar) { return bar->showsTab(tab); })
        ? tab
        : nullptr;
}

bool BrowserTabBar::showsTab(const QObject* tab) const
{
    // A window that closed keeps its tabs until it goes; they move nowhere any more.
    if (!window()->isVisible())
        return false;
    for (int i = 0; i < count(); ++i) {
        if (tabData(i).value<QObject*>() == tab)
            return true;
    }
    return false;
}

int BrowserTabBar::dropIndex(const QPoint& pos) const
{
    for (int i = 0; i < count(); ++i) {
        if (pos.x() < tabRect(i).center().x())
            return i;
    }
    return count();
}

void BrowserTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        const int index = tabAt(m_pressPos);
        m_pressedTab = index >= 0 ? tabData(index).value<QObject*>() : nullptr;
    }
    QTabBar::mousePressEvent(event);
}

void BrowserTabBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedTab && (event->buttons() & Qt::LeftButton)) {
        const int margin = QApplication::startDragDistance();
        if (!rect().marginsAdded(QMargins(margin, margin, margin, margin)).contains(event->position().toPoint())) {
            dragOut(event);
            return;
        }
    }
    QTabBar::mouseMoveEvent(event);
}

void BrowserTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedTab = nullptr;
    QTabBar::mouseReleaseEvent(event);
}

void BrowserTabBar::dragOut(QMouseEvent* event)
{
    const QPointer<QObject> tab = m_pressedTab;
    m_pressedTab = nullptr;
    // The bar's own sliding of the tab ends here, as if the button were let go: the drag
    // takes the pointer from now on, and the bar would never see the release.
    QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->scenePosition(), event->globalPosition(),
                        Qt::LeftButton, Qt::NoButton, event->modifiers());
    QTabBar::mouseReleaseEvent(&release);

    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(tab));
    for (int i = 0; i < count(); ++i) {
        if (tabData(i).value<QObject*>() == tab) {
            const QRect face = tabRect(i);
            drag->setPixmap(grab(face));
            drag->setHotSpot(m_pressPos - face.topLeft());
        }
    }
    const QPointer<BrowserTabBar> self(this);
    EscapeWatch escape;
    QTimer::singleShot(0, &escape, [&escape] { QCoreApplication::instance()->installEventFilter(&escape); });
    const Qt::DropAction done = drag->exec(Qt::MoveAction);
    QCoreApplication::instance()->removeEventFilter(&escape);
    // Let go over no bar, the tab asks for a window of its own; given up with Escape, it stays.
    if (self && tab && done == Qt::IgnoreAction && !escape.pressed())
        Q_EMIT tabDraggedOut(tab, QCursor::pos());
}

void BrowserTabBar::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void BrowserTabBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (!draggedTab(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    showDropIndex(dropIndex(event->position().toPoint()));
}

void BrowserTabBar::dragLeaveEvent(QDragLeaveEvent* event)
{
    showDropIndex(-1);
    QTabBar::dragLeaveEvent(event);
}

void BrowserTabBar::dropEvent(QDropEvent* event)
{
    showDropIndex(-1);
    QObject* tab = draggedTab(event->mimeData());
    if (!tab) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    Q_EMIT tabDropped(tab, dropIndex(event->position().toPoint()));
}

void BrowserTabBar::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);
    if (m_dropIndex < 0 || count() == 0)
        return;
    const int x = m_dropIndex < count() ? tabRect(m_dropIndex).left() : tabRect(count() - 1).right();
    QPainter painter(this);
    painter.fillRect(QRect(x - kDropMarkWidth / 2, 0, kDropMarkWidth, height()), palette().color(QPalette::Highlight));
}

void BrowserTabBar::showDropIndex(int index)
{
    if (index == m_dropIndex)
        return;
    m_dropIndex = index;
    update();
}
