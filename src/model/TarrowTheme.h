#pragma once

#include <QColor>

// The family's appearance and accent colour, read from the Orvane suite. Main thread only.
namespace TarrowTheme {

// The accent of "Orvane.accent", read anew at each call: "system" is the platform's own
// highlight colour as captureSystemAccent() found it; an unknown value gives the family's blue.
QColor accent();

// Remembers the platform palette's highlight as the system accent. The launcher calls it
// before anything tints the application, or "system" would give back our own tint.
void captureSystemAccent();

// Sets the application's appearance from "Orvane.theme", once at launch: "light" and "dark"
// are the Fusion style (through Hooks::useFusionStyle) with a light or dark palette; any
// other value keeps the platform's own look.
void apply();

} // namespace TarrowTheme
