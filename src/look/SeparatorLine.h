#pragma once

#include <QtGlobal>

class QWidget;

// The one-pixel horizontal line the pages and panes draw between their sections, in the
// palette's separator colour.
namespace SeparatorLine {

// A line at `opacity` of that colour (1 draws it solid).
QWidget* make(QWidget* parent, qreal opacity = 1.0);

} // namespace SeparatorLine
