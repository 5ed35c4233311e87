/*
 * Draws a rounded card and turns a left press followed by a left release inside it into one run of
 * its action. Enter and leave events keep the hover flag, which only changes the fill's opacity.
 * The press flag and position are kept for subclasses, which can cancel the click once a press
 * turns into a drag.
 */
#include "PageCard.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kRadius = 8;
constexpr qreal kHoverFill = 0.08;
constexpr qreal kRestFill = 0.04;
constexpr qreal kBorderOpacity = 0.07;
} // namespace

PageCard::PageCard(std::function<void()> action, QWidget* parent) : QWidget(parent), m_action(std::move(action))
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PageCard::trigger()
{
    if (m_action)
        m_action();
}

QRect PageCard::contentRect() const
{
    return rect().adjusted(m_inset, m_inset, -m_inset, -m_inset);
}

void PageCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    QColor fill = primary;
    // Fill and border both come from the text colour at low opacity: 0.08 while hovered, 0.04 at
    // rest.
    fill.setAlphaF(m_hovering ? kHoverFill : kRestFill);
    QColor border = primary;
    border.setAlphaF(kBorderOpacity);
    // The half-pixel inset puts the one-pixel border on whole pixels inside the widget.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, kRadius, kRadius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
}

void PageCard::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void PageCard::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void PageCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPosition = event->position().toPoint();
    }
    // The press is accepted whatever the button, so it is not passed on to the parent.
    event->accept();
}

void PageCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs the recorded left press and a left release still inside the card, so dragging
    // out before releasing cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        trigger();
}
