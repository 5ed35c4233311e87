#pragma once

#include <QString>
#include <QToolButton>

// The borderless buttons of the window chrome: a tinted symbol, optionally a title and a
// pull-down indicator, over a rounded fill that shows while the pointer hovers an enabled
// button (and, for toggles, while the button is on). Never takes the keyboard focus, so keys
// keep going to the window's content.
class SymbolButton : public QToolButton {
    Q_OBJECT
public:
    struct Look {
        // Fixed size of a button without title; a titled button keeps the height and grows to
        // its content plus the padding.
        QSize frame{30, 30};
        int symbolPixels = 14;
        int titlePixels = 13;
        int padding = 0;
        int cornerRadius = 5;
        // Opacity of the secondary colour a disabled symbol is drawn in.
        qreal disabledOpacity = 0.5;
        qreal hoverFill = 0.08;
        qreal onFill = 0.1;
        bool indicator = false;
        bool secondary = false; // drawn in the secondary colour even when enabled
    };

    SymbolButton(const QString& symbol, const QString& title, const Look& look, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    bool isOn() const { return m_on; }
    void setOn(bool on);
    bool isHovering() const { return m_hovering; }
    void setHoverFill(qreal opacity);

    // The fill drawn behind the symbol at this moment (0 when none).
    qreal fillOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFont titleFont() const;

    QString m_symbol;
    QString m_title;
    Look m_look;
    bool m_on = false;
    bool m_hovering = false;
};
