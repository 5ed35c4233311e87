#pragma once

#include "SymbolButton.h"

#include <functional>

// A 30 x 30 navigation button of the top bar; a disabled one is drawn at half the secondary
// colour and ignores clicks.
class NavButton : public SymbolButton {
    Q_OBJECT
public:
    NavButton(const QString& symbol, const QString& help, std::function<void()> action, QWidget* parent = nullptr);
};
