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
        // Narrower than its content, the button ends its title in "…" rather than cutting it
        // off; it may then be laid out as narrow as a lone "…".
        bool elides = false;
    };

    SymbolButton(const QString& symbol, const QString& title, const Look& look, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    // The title as drawn at the button's present width: its start, in whole characters, and
    // "…" when it does not fit, a lone "…" when no character fits, empty while it is left out.
    // A title shortened or left out is the button's tooltip when it has none of its own.
    QString shownTitle() const;
    // Whether the title is drawn and counted in the size. A button whose row has no room for
    // its title keeps its symbol, and offers the title as its tooltip when it has none.
    bool isTitleShown() const { return m_titleShown; }
    void setTitleShown(bool shown);
    // The width the shown title adds to the size hint; 0 while it is left out.
    int titleWidth() const;
    // The width of the button showing `title` in place of its own.
    int widthShowing(const QString& title) const;
    bool isOn() const { return m_on; }
    void setOn(bool on);
    bool isHovering() const { return m_hovering; }
    void setHoverFill(qreal opacity);

    // The fill drawn behind the symbol at this moment (0 when none).
    qreal fillOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFont titleFont() const;
    // The size hint without the title's share.
    int widthWithoutTitle() const;

    QString m_symbol;
    QString m_title;
    Look m_look;
    bool m_titleShown = true;
    bool m_on = false;
    bool m_hovering = false;
};
