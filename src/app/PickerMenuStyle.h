#pragma once

#include <QProxyStyle>

// The look of a menu whose choices each carry a symbol: the chosen one shows the style's own
// check indicator in the check column, then its symbol, then its title. Fusion would put the
// symbol in the check column and show the choice only as a sunken frame around it, which reads
// as a pressed button rather than a choice. Items without a symbol keep the style's look.
// Main thread only.
class PickerMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over a fresh instance of the application's style, so that the application may keep or
    // replace its own.
    PickerMenuStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};
