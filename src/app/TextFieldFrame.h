#pragma once

#include <QColor>

class QPainter;
class QPalette;
class QRect;

// The rounded, faintly filled frame of the bars' text fields (address and search).
namespace TextFieldFrame {

// Paints the frame over `rect`, its one-pixel line inside the edge in `outline`.
void paint(QPainter& painter, const QRect& rect, const QPalette& palette, const QColor& outline);

// The line's colour while the field is not being edited.
QColor restingOutline(const QPalette& palette);

} // namespace TextFieldFrame
