#pragma once

#include "SymbolButton.h"

#include <functional>

// One level of the address bar's breadcrumb: the place's title as a borderless button with a
// hover fill. Cut short, it keeps the start of its title before the "…", so that it never reads
// as the menu of the folded crumbs, and shows its whole title as its tooltip. Main thread only.
class CrumbButton : public SymbolButton {
    Q_OBJECT
public:
    CrumbButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    // The width that still shows the title's first character before the "…" (its whole width
    // when that is no wider).
    int leastReadableWidth() const;
};
