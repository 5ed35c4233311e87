#pragma once

#include <QColor>
#include <QPalette>

// The platform's named colours that symbols and chrome are drawn in. The fixed hues read in
// both appearances; the foreground colours follow the palette they are given, so the dark
// theme gets light symbols.
namespace PlatformColours {

QColor orange();
// The plain blue, brighter than systemBlue().
QColor blue();
QColor systemBlue();
QColor systemTeal();

// Text and symbols at full strength, and the dimmer secondary style.
QColor primary(const QPalette& palette);
QColor secondary(const QPalette& palette);
// `colour` with its alpha multiplied by `opacity`.
QColor faded(QColor colour, qreal opacity);

} // namespace PlatformColours
