#pragma once

#include <QStyle>

class QPainter;
class QPalette;
class QRectF;

// The rounded background of a list cell or an icon tile: the accent at 0.22 when selected,
// the text colour at 0.06 while hovered, else nothing; tiles add an accent outline.
namespace CellBackground {

void paint(QPainter* painter, const QRectF& rect, qreal radius, QStyle::State state,
           const QPalette& palette, bool outline);

} // namespace CellBackground
