/*
 * Builds a top-bar navigation button from a symbol, a tooltip and a callback; each click runs the
 * callback, which is moved into the connection.
 */
#include "NavButton.h"

namespace {
SymbolButton::Look navLook()
{
    SymbolButton::Look look;
    look.frame = QSize(30, 30);
    look.symbolPixels = 13;
    look.disabledOpacity = 0.5;
    return look;
}
} // namespace

NavButton::NavButton(const QString& symbol, const QString& help, std::function<void()> action, QWidget* parent)
    : SymbolButton(symbol, QString(), navLook(), parent)
{
    setToolTip(help);
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
}
