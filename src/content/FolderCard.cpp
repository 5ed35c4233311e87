/*
 * Draws a folder card and gives it a context menu, drag out and drop in when its page asks for
 * them. paintEvent puts the folder icon on the left and, beside it, two elided lines: the display
 * name and a fixed detail text. sizeHint widens the card so that the detail text fits whole.
 * setMenuFiller, setDraggable and setDropHandler switch those behaviours on. Drops are offered
 * only while a handler is set and the data carries URLs, and are accepted when the handler returns
 * true.
 */
#include "FolderCard.h"

#include "look/PageText.h"
#include "model/Icons.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

namespace {
constexpr int kIconSize = 40;
constexpr int kGap = 12;
constexpr int kLineGap = 2;
constexpr qreal kNameSize = 13;
constexpr qreal kDetailSize = 11;
constexpr int kMinimumWidth = 190;

QString detailText()
{
    return Lang::text(QStringLiteral("Armazenado localmente"));
}
} // namespace

FolderCard::FolderCard(const QString& path, std::function<void()> action, QWidget* parent)
    : PageCard(std::move(action), parent), m_path(path), m_name(Places::displayName(path))
{
}

void FolderCard::setDropHandler(DropHandler handler)
{
    m_dropHandler = std::move(handler);
    // The widget takes drops exactly while a handler is present; clearing the handler turns drops
    // off again.
    setAcceptDrops(bool(m_dropHandler));
}

QSize FolderCard::sizeHint() const
{
    // Wider than the usual 190 when the second line, the same on every card, needs it whole in
    // the font at hand.
    const QFontMetrics detail(PageText::font(font(), kDetailSize));
    // Worked example: with inset i and a detail text t pixels wide, the width is 2i + 40 + 12 + t,
    // and never less than 190.
    const int needed = 2 * inset() + kIconSize + kGap + detail.horizontalAdvance(detailText());
    return {std::max(kMinimumWidth, needed), kIconSize + 2 * inset()};
}

QSize FolderCard::minimumSizeHint() const
{
    return sizeHint();
}

void FolderCard::paintEvent(QPaintEvent* event)
{
    PageCard::paintEvent(event);
    QPainter painter(this);
    const QRect content = contentRect();
    const QRect iconRect(content.left(), content.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
    Icons::folderIcon(m_path).paint(&painter, iconRect);

    const QFont nameFont = PageText::font(font(), kNameSize, QFont::Medium);
    const QFont detailFont = PageText::font(font(), kDetailSize);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics detailMetrics(detailFont);
    const int textLeft = iconRect.right() + 1 + kGap;
    const int textWidth = std::max(0, content.right() + 1 - textLeft);
    const int textHeight = nameMetrics.height() + kLineGap + detailMetrics.height();
    // The two lines are centred as a block on the content's middle line, one pixel lower, like the
    // icon.
    const int top = content.center().y() + 1 - textHeight / 2;

    painter.setFont(nameFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_name, Qt::ElideRight, textWidth));
    painter.setFont(detailFont);
    painter.setPen(PageText::secondary(palette()));
    painter.drawText(QRect(textLeft, top + nameMetrics.height() + kLineGap, textWidth, detailMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     detailMetrics.elidedText(detailText(), Qt::ElideRight, textWidth));
}

void FolderCard::mouseMoveEvent(QMouseEvent* event)
{
    // A drag starts only on a draggable card, during a press with the left button held, once the
    // pointer has moved the platform's drag distance.
    if (!m_draggable || !pressed() || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - pressPosition()).manhattanLength() < QApplication::startDragDistance())
        return;
    // Called before exec, which blocks until the drag ends.
    cancelClick();
    auto* data = new QMimeData;
    // The drag carries the folder as a single file URL.
    data->setUrls({Paths::toUrl(m_path)});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(Icons::folderIcon(m_path).pixmap(kIconSize));
    // Offered as a copy only, so no drop target can make the source delete the folder.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void FolderCard::contextMenuEvent(QContextMenuEvent* event)
{
    // Without a filler no menu opens at all.
    if (!m_menuFiller)
        return;
    QMenu menu(this);
    m_menuFiller(menu);
    menu.exec(event->globalPos());
}

void FolderCard::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering is answered as a move over the card, so the first answer already matches later
    // ones.
    dragMoveEvent(event);
}

void FolderCard::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_dropHandler && event->mimeData()->hasUrls()) {
        // Offered as a copy, like the card's own drags.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void FolderCard::dropEvent(QDropEvent* event)
{
    // A refusal from the handler, or no handler at all, leaves the drop ignored.
    if (!m_dropHandler || !m_dropHandler(*event->mimeData())) {
        event->ignore();
        return;
    }
    // A taken drop is reported as a copy, so the source does not delete the items.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
