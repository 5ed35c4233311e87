#include "BrowserTabBar.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QString kTabMimeType = QStringLiteral("application/x-pelmora-tab");
// The mark where a dragged tab would go.
constexpr int kDropMarkWidth = 3;

} // namespace

BrowserTabBar::BrowserTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setAcceptDrops(true);
}

QMimeData* BrowserTabBar::dragData(const QObject* tab)
{
    auto* data = new QMimeData;
    data->setData(kTabMimeType, QByteArray::number(QCoreApplication::applicationPid()) + ' '
                                    + QByteArray::number(quintptr(tab)));
    return data;
}

std::optional<quintptr> BrowserTabBar::draggedTab(const QMimeData* data)
{
    if (!data || !data->hasFormat(kTabMimeType))
        return std::nullopt;
    const QList<QByteArray> parts = data->data(kTabMimeType).split(' ');
    if (parts.size() != 2)
        return std::nullopt;
    bool pidRead = false;
    bool idRead = false;
    const qint64 pid = parts.at(0).toLongLong(&pidRead);
    const quintptr id = parts.at(1).toULongLong(&idRead);
    // Another running copy of the program names its own objects: they mean nothing here.
    if (!pidRead || !idRead || pid != QCoreApplication::applicationPid())
        return std::nullopt;
    return id;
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
    const Qt::DropAction done = drag->exec(Qt::MoveAction);
    if (self && tab && done == Qt::IgnoreAction)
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
    const std::optional<quintptr> tab = draggedTab(event->mimeData());
    if (!tab) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    Q_EMIT tabDropped(*tab, dropIndex(event->position().toPoint()));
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
