/*
 * Builds a one-pixel-high widget filled with the palette's Mid colour at a given alpha.
 */
#include "SeparatorLine.h"

#include <QPalette>
#include <QWidget>

namespace SeparatorLine {

QWidget* make(QWidget* parent, qreal opacity)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // Without auto-fill, the Window colour set below is never painted.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    QColor colour = palette.color(QPalette::Mid);
    // Replaces the alpha rather than multiplying it.
    colour.setAlphaF(opacity);
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

} // namespace SeparatorLine
