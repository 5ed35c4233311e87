/*
 * Builds command-bar buttons: a symbol without a title in the shared command look, its help as the
 * tooltip, and its action run on every click.
 */
#include "CommandIcon.h"

namespace {
SymbolButton::Look commandLook()
{
    SymbolButton::Look look;
    look.frame = QSize(34, 30);
    look.symbolPixels = 14;
    look.disabledOpacity = 0.45;
    return look;
}
} // namespace

CommandIcon::CommandIcon(const QString& symbol, const QString& help, std::function<void()> action, QWidget* parent)
    : SymbolButton(symbol, QString(), commandLook(), parent)
{
    setToolTip(help);
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
}
