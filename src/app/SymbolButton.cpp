#include "SymbolButton.h"

#include "look/PlatformColours.h"
#include "look/SymbolImage.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
constexpr int kSymbolTitleGap = 6;
constexpr int kIndicatorPixels = 8;
constexpr int kIndicatorGap = 4;
} // namespace

SymbolButton::SymbolButton(const QString& symbol, const QString& title, const Look& look, QWidget* parent)
    : QToolButton(parent)
    , m_symbol(symbol)
    , m_title(title)
    , m_look(look)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    // The width follows the content: titles change with the language.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(m_look.frame.height());
}

void SymbolButton::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    updateGeometry();
    update();
}

void SymbolButton::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    updateGeometry();
    update();
}

void SymbolButton::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    update();
}

void SymbolButton::setHoverFill(qreal opacity)
{
    m_look.hoverFill = opacity;
    update();
}

qreal SymbolButton::fillOpacity() const
{
    if (m_on)
        return m_look.onFill;
    return m_hovering && isEnabled() ? m_look.hoverFill : 0.0;
}

QFont SymbolButton::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(m_look.titlePixels);
    return font;
}

QSize SymbolButton::sizeHint() const
{
    int width = 2 * m_look.padding;
    if (!m_symbol.isEmpty())
        width += m_look.symbolPixels;
    if (!m_title.isEmpty()) {
        if (!m_symbol.isEmpty())
            width += kSymbolTitleGap;
        width += QFontMetrics(titleFont()).horizontalAdvance(m_title);
    }
    if (m_look.indicator)
        width += kIndicatorGap + kIndicatorPixels;
    return QSize(qMax(width, m_look.frame.width()), m_look.frame.height());
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    if (const qreal fill = fillOpacity(); fill > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_look.cornerRadius, m_look.cornerRadius);
        painter.fillPath(shape, PlatformColours::faded(PlatformColours::primary(colours), fill));
    }
    QColor foreground = m_look.secondary ? PlatformColours::secondary(colours) : PlatformColours::primary(colours);
    if (!isEnabled())
        foreground = PlatformColours::faded(PlatformColours::secondary(colours), m_look.disabledOpacity);

    const QSize content = sizeHint() - QSize(2 * m_look.padding, 0);
    const bool centred = m_title.isEmpty() && !m_look.indicator;
    int x = centred ? (width() - m_look.symbolPixels) / 2 : qMax(m_look.padding, (width() - content.width()) / 2);
    if (!m_symbol.isEmpty()) {
        const QRect symbolRect(x, (height() - m_look.symbolPixels) / 2, m_look.symbolPixels, m_look.symbolPixels);
        symbolImage(m_symbol, foreground).paint(&painter, symbolRect);
        x += m_look.symbolPixels + kSymbolTitleGap;
    }
    if (!m_title.isEmpty()) {
        painter.setFont(titleFont());
        painter.setPen(foreground);
        const int titleWidth = QFontMetrics(titleFont()).horizontalAdvance(m_title);
        painter.drawText(QRect(x, 0, titleWidth, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_title);
        x += titleWidth;
    }
    if (m_look.indicator) {
        const QRect indicatorRect(x + kIndicatorGap, (height() - kIndicatorPixels) / 2, kIndicatorPixels, kIndicatorPixels);
        symbolImage(u"chevron.down"_s, foreground).paint(&painter, indicatorRect);
    }
}

void SymbolButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QToolButton::enterEvent(event);
}

void SymbolButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QToolButton::leaveEvent(event);
}

void SymbolButton::mousePressEvent(QMouseEvent* event)
{
    const QPointer<SymbolButton> self(this);
    QToolButton::mousePressEvent(event);
    // A press on a menu button returns only once its menu has closed. The menu took the pointer
    // while it was open, so no leave came if the pointer went elsewhere meanwhile.
    if (self && menu() && popupMode() == QToolButton::InstantPopup) {
        m_hovering = rect().contains(mapFromGlobal(QCursor::pos()));
        update();
    }
}

void SymbolButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
    QToolButton::changeEvent(event);
}
