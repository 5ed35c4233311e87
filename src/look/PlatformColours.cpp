/*
 * Gives fixed hues, plus foreground colours taken from a given palette. The secondary colour is
 * the primary one faded.
 */
#include "PlatformColours.h"

namespace PlatformColours {

QColor orange()
{
    return QColor(0xff, 0x95, 0x00);
}

QColor blue()
{
    return QColor(0x00, 0x00, 0xff);
}

QColor systemBlue()
{
    return QColor(0x00, 0x7a, 0xff);
}

QColor systemTeal()
{
    return QColor(0x30, 0xb0, 0xc7);
}

QColor primary(const QPalette& palette)
{
    // The Active group, so inactive windows get the same colour.
    return palette.color(QPalette::Active, QPalette::WindowText);
}

QColor secondary(const QPalette& palette)
{
    return faded(primary(palette), 0.55);
}

QColor faded(QColor colour, qreal opacity)
{
    // Multiplies the existing alpha, so fades compound: 0.55, then 0.45, gives about 0.25.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

} // namespace PlatformColours
