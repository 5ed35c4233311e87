#pragma once

#include <QObject>

// The one application-wide filter that shows key presses, left presses and wheel turns to
// TarrowKeys and TarrowMouse before their window handles them. While a modal dialog or a popup
// menu is open it passes everything: Return or Delete there belong to the dialog or the menu,
// not to the window behind it.
class InputMonitors : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
