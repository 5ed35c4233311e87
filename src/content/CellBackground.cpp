/*
 * Paints a cell's rounded background from its style state: a selected cell gets the accent fill
 * even while hovered, a hovered one a faint text-coloured fill, and only a selected tile that asks
 * for it gets the outline.
 */
#include "CellBackground.h"

#include "model/TarrowTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {
constexpr qreal kSelectedFill = 0.22;
constexpr qreal kHoverFill = 0.06;
constexpr qreal kOutlineOpacity = 0.6;
} // namespace

namespace CellBackground {

void paint(QPainter* painter, const QRectF& rect, qreal radius, QStyle::State state,
           const QPalette& palette, bool outline)
{
    const bool selected = state & QStyle::State_Selected;
    QColor fill;
    if (selected) {
        fill = TarrowTheme::accent();
        fill.setAlphaF(kSelectedFill);
    } else if (state & QStyle::State_MouseOver) {
        fill = palette.color(QPalette::WindowText);
        fill.setAlphaF(kHoverFill);
    }
    // Saving and restoring keeps the antialiasing, pen and brush changes out of the caller's
    // painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The colour stays invalid when the cell is neither selected nor hovered, so that case paints
    // no fill.
    if (fill.isValid()) {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        painter->fillPath(path, fill);
    }
    if (outline && selected) {
        QColor line = TarrowTheme::accent();
        line.setAlphaF(kOutlineOpacity);
        painter->setPen(QPen(line, 1));
        painter->setBrush(Qt::NoBrush);
        // Drawn inside the border: half a pixel in.
        painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    painter->restore();
}

} // namespace CellBackground
