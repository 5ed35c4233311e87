/*
 * Draws a one-pixel upright line, a faint shade of the palette's primary colour, in a fixed
 * 13-by-22 widget with kMargin empty on each side.
 */
#include "BarDivider.h"

#include "look/PlatformColours.h"

#include <QPainter>

namespace {
constexpr int kLineHeight = 22;
constexpr int kMargin = 6;
} // namespace

BarDivider::BarDivider(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(2 * kMargin + 1, kLineHeight);
}

void BarDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(kMargin, 0, 1, height()), PlatformColours::faded(PlatformColours::primary(palette()), 0.12));
}
