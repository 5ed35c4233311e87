#include "CrumbButton.h"

namespace {
SymbolButton::Look crumbLook()
{
    SymbolButton::Look look;
    // 13-pixel text padded by 3 above and below.
    look.frame = QSize(0, 22);
    look.titlePixels = 13;
    look.padding = 6;
    look.cornerRadius = 4;
    look.elides = true;
    return look;
}
} // namespace

CrumbButton::CrumbButton(const QString& title, std::function<void()> action, QWidget* parent)
    : SymbolButton(QString(), title, crumbLook(), parent)
{
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
}
