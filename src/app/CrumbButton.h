#pragma once

#include "SymbolButton.h"

#include <functional>

// One level of the address bar's breadcrumb: the place's title as a borderless button with a
// hover fill; no tooltip.
class CrumbButton : public SymbolButton {
    Q_OBJECT
public:
    CrumbButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);
};
