/*
 * Paints the bar fields' frame as a rounded rectangle faintly filled with the palette's primary
 * colour, then outlined.
 */
#include "TextFieldFrame.h"

#include "look/PlatformColours.h"

#include <QPainter>
#include <QPainterPath>

namespace TextFieldFrame {

void paint(QPainter& painter, const QRect& rect, const QPalette& palette, const QColor& outline)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect), 5, 5);
    painter.fillPath(shape, PlatformColours::faded(PlatformColours::primary(palette), 0.05));
    QPainterPath line;
    // Insetting half a pixel, with the radius reduced to match, centres the one-pixel pen on whole
    // pixels inside the fill's edge.
    line.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(line);
}

QColor restingOutline(const QPalette& palette)
{
    return PlatformColours::faded(PlatformColours::primary(palette), 0.1);
}

} // namespace TextFieldFrame
