/*
 * Builds one recent-file row: its icon, name and parent folder name are worked out once at
 * construction. Painting lays out the icon at the left, the folder name in a box of at most 180
 * pixels at the right and the elided file name in between. Only a double click or the context menu
 * built by fillMenu opens the file, and the state pointer lets the menu do nothing once the
 * window's state is gone.
 */
#include "RecentRow.h"

#include "look/PageText.h"
#include "model/Icons.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kRowHeight = 30;
constexpr int kSideInset = 10;
constexpr int kGap = 10;
constexpr int kIconSize = 20;
constexpr int kFolderBoxWidth = 180;
constexpr qreal kNameSize = 12.5;
constexpr qreal kFolderSize = 11.5;
constexpr qreal kHoverFill = 0.06;
constexpr qreal kRadius = 4;
} // namespace

RecentRow::RecentRow(const QString& path, TarrowState* state, QWidget* parent)
    : QWidget(parent)
    , m_path(path)
    , m_name(Paths::fileName(path))
    , m_folderName(Places::displayName(Paths::parent(path)))
    , m_state(state)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RecentRow::sizeHint() const
{
    // The preferred size is 2 × 10 + 20 + 2 × 10 + 180 + 100 = 340 wide by 30 high, which leaves
    // 100 pixels for the name.
    return {2 * kSideInset + kIconSize + 2 * kGap + kFolderBoxWidth + 100, kRowHeight};
}

void RecentRow::fillMenu(QMenu& menu)
{
    // Each action keeps its own copy of the path.
    const QString path = m_path;
    menu.addAction(Lang::text(QStringLiteral("Abrir")), [path] { Workspace::open(path); });
    // Through this guarded pointer, the action does nothing once the state has been destroyed.
    QPointer<TarrowState> state = m_state;
    menu.addAction(Lang::text(QStringLiteral("Abrir no Finder")), [state, path] {
        if (state)
            state->go(Place::folder(Paths::parent(path)), path);
    });
}

void RecentRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The rounded background is drawn only while the pointer is over the row.
    if (m_hovering) {
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(kHoverFill);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.fillPath(path, fill);
    }
    const QRect content = rect().adjusted(kSideInset, 0, -kSideInset, 0);
    // The icon is centred vertically and then moved one pixel down. In a 30-high row the centre y
    // is 14, so the icon runs from 5 to 24.
    const QRect iconRect(content.left(), content.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
    Icons::icon(m_path).paint(&painter, iconRect);

    const QFont folderFont = PageText::font(font(), kFolderSize);
    // The folder box shrinks in narrow rows: with 200 pixels of content it gets 200 - 20 - 20 =
    // 160, and it never goes below 0.
    const int folderWidth = std::min(kFolderBoxWidth, std::max(0, content.width() - kIconSize - 2 * kGap));
    // The folder box is right-aligned to the content's right edge.
    const QRect folderRect(content.right() + 1 - folderWidth, content.top(), folderWidth, content.height());
    const int nameLeft = iconRect.right() + 1 + kGap;
    // The name takes the space between the icon and the folder box. At 340 wide the name starts at
    // 40, the box at 150, and the name gets 150 - 10 - 40 = 100 pixels.
    const QRect nameRect(nameLeft, content.top(), std::max(0, folderRect.left() - kGap - nameLeft), content.height());

    const QFont nameFont = PageText::font(font(), kNameSize);
    painter.setFont(nameFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(nameFont).elidedText(m_name, Qt::ElideRight, nameRect.width()));
    painter.setFont(folderFont);
    painter.setPen(PageText::secondary(palette()));
    painter.drawText(folderRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(folderFont).elidedText(m_folderName, Qt::ElideRight, folderRect.width()));
}

void RecentRow::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void RecentRow::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void RecentRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only a left double click opens the file.
    if (event->button() == Qt::LeftButton)
        Workspace::open(m_path);
}

void RecentRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    fillMenu(menu);
    // exec blocks until the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}
