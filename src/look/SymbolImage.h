#pragma once

#include "model/Place.h"
#include "model/ViewMode.h"

#include <QColor>
#include <QIcon>
#include <QString>

// The small images of system symbols and places that the bars, the sidebar and the pages draw.
//
// symbolImage() takes a symbol's name as the rest of the program spells it ("house.fill",
// "arrow.left", "magnifyingglass", ...) and gives the matching freedesktop symbolic icon of
// the installed theme, tinted flat in `colour` at whatever size it is drawn (disabled: at 45 %).
// Without that theme icon it paints a glyph standing for the symbol, so the chrome never goes
// blank on a system without the theme. A name it does not know gives a null icon: the caller
// keeps the icon's space and draws nothing in it.
QIcon symbolImage(const QString& name, const QColor& colour);

// The image of a place: a symbol for the pages and the search, the folder's own icon
// (custom or of its type) for a folder.
QIcon placeIcon(const Place& place);

// The freedesktop icon name standing for a symbol's name; empty for an unknown name.
QString freedesktopSymbolName(const QString& name);

// The symbol's name of a view mode, as the view menu and the status bar show it.
QString viewModeSymbol(ViewMode mode);
