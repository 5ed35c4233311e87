#pragma once

#include "SymbolButton.h"

#include <functional>

// A 34 x 30 symbol button of the command bar; a disabled one is drawn at 45 % of the secondary
// colour and ignores clicks.
class CommandIcon : public SymbolButton {
    Q_OBJECT
public:
    CommandIcon(const QString& symbol, const QString& help, std::function<void()> action, QWidget* parent = nullptr);
};
