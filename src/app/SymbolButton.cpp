/*
 * Draws a borderless tool button from a symbol name, an optional title and a Look. The size hints
 * add the title's share (titleWidth) to widthWithoutTitle and never go below the Look's frame.
 * shownTitle fits the title into the button's actual width, cutting at grapheme boundaries.
 * paintEvent draws that string, and the tooltip handler compares it with the full title, so what
 * is drawn and whether a tooltip appears always agree. The hover flag comes from enter and leave
 * events and is re-read after a press that opened a menu. fillOpacity combines it with the on flag
 * to choose the backdrop.
 */
#include "SymbolButton.h"

#include "look/PlatformColours.h"
#include "look/SymbolImage.h"
#include "platform/Text.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {
// The gap between symbol and title, and the size of the pull-down chevron and its gap from the
// content before it.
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
    // WA_Hover makes the enter and leave events that drive the hover fill arrive.
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    // The width follows the content: titles change with the language.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only the height is fixed; the width comes from sizeHint.
    setFixedHeight(m_look.frame.height());
}

void SymbolButton::setSymbol(const QString& symbol)
{
    // Setting an unchanged symbol returns early, so the layout is not invalidated for nothing. The
    // same holds in the other setters.
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    // Symbol, title and title visibility change the size hint, so geometry is updated as well as
    // repainted; setOn only repaints.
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
    // On beats hover, and a disabled button gets no hover fill.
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

void SymbolButton::setTitleShown(bool shown)
{
    if (shown == m_titleShown)
        return;
    m_titleShown = shown;
    updateGeometry();
    update();
}

int SymbolButton::titleWidth() const
{
    if (!m_titleShown || m_title.isEmpty())
        return 0;
    // A title after a symbol costs 6 px more: a 40 px title adds 46 px, or 40 px on a button
    // without a symbol.
    const int gap = m_symbol.isEmpty() ? 0 : kSymbolTitleGap;
    return gap + QFontMetrics(titleFont()).horizontalAdvance(m_title);
}

int SymbolButton::widthShowing(const QString& title) const
{
    // Measures the given title whatever m_titleShown says; the gap counts only when there is both
    // a symbol and a title.
    const int gap = m_symbol.isEmpty() || title.isEmpty() ? 0 : kSymbolTitleGap;
    return qMax(widthWithoutTitle() + gap + QFontMetrics(titleFont()).horizontalAdvance(title), m_look.frame.width());
}

int SymbolButton::widthWithoutTitle() const
{
    // For example, padding 6, a 14 px symbol and the indicator give 12 + 14 + 4 + 8 = 38.
    int width = 2 * m_look.padding;
    if (!m_symbol.isEmpty())
        width += m_look.symbolPixels;
    if (m_look.indicator)
        width += kIndicatorGap + kIndicatorPixels;
    return width;
}

QSize SymbolButton::sizeHint() const
{
    // With the default 30 × 30 frame, a lone 14 px symbol and no padding, the width is max(14, 30)
    // = 30.
    return QSize(qMax(widthWithoutTitle() + titleWidth(), m_look.frame.width()), m_look.frame.height());
}

QSize SymbolButton::minimumSizeHint() const
{
    // A button that does not elide, or shows no title, cannot be laid out narrower than its full
    // size.
    if (!m_look.elides || titleWidth() == 0)
        return sizeHint();
    const int gap = m_symbol.isEmpty() ? 0 : kSymbolTitleGap;
    const int ellipsis = gap + QFontMetrics(titleFont()).horizontalAdvance(u"…"_s);
    // A title narrower than the "…" (a one-letter folder) is never cut.
    const int least = qMax(widthWithoutTitle() + ellipsis, m_look.frame.width());
    return QSize(qMin(least, sizeHint().width()), m_look.frame.height());
}

QString SymbolButton::shownTitle() const
{
    if (titleWidth() == 0)
        return QString();
    const QFontMetrics metrics(titleFont());
    const int gap = m_symbol.isEmpty() ? 0 : kSymbolTitleGap;
    // The room left for the title text once padding, symbol, indicator and gap are taken off the
    // present width.
    const int room = width() - widthWithoutTitle() - gap;
    // Measured as the size hint and widthShowing measure it: the toolkit's eliding measure is
    // finer, and would shorten a title laid out at exactly the width asked for.
    if (room >= metrics.horizontalAdvance(m_title))
        return m_title;
    const QString ellipsis = u"…"_s;
    // Starts from a lone "…" if even that fits, otherwise from nothing.
    QString shown = metrics.horizontalAdvance(ellipsis) <= room ? ellipsis : QString();
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, m_title);
    // Tries ever longer whole-grapheme prefixes with "…" and keeps the last one that fits. The
    // full title is excluded, since it is already known not to fit. For "Documentos", a room that
    // fits "Doc…" but not "Docu…" yields "Doc…".
    for (qsizetype end = characters.toNextBoundary(); end > 0 && end < m_title.size(); end = characters.toNextBoundary()) {
        QString start = m_title.left(end) + ellipsis;
        if (metrics.horizontalAdvance(start) > room)
            break;
        shown = std::move(start);
    }
    return shown;
}

bool SymbolButton::event(QEvent* event)
{
    // A tooltip of the button's own takes precedence. The title becomes the tooltip only while it
    // is hidden or shortened.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && !m_title.isEmpty()
        && (!m_titleShown || shownTitle() != m_title)) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), Text::plainToolTip(m_title), this);
        return true;
    }
    return QToolButton::event(event);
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
    // A disabled button uses the faded secondary colour, whatever the Look's secondary flag says.
    if (!isEnabled())
        foreground = PlatformColours::faded(PlatformColours::secondary(colours), m_look.disabledOpacity);

    const QString title = shownTitle();
    // The shown, possibly shortened, title is measured here, not the full one.
    const int titleWidth = title.isEmpty() ? 0 : QFontMetrics(titleFont()).horizontalAdvance(title);
    const int gap = m_symbol.isEmpty() || title.isEmpty() ? 0 : kSymbolTitleGap;
    // The content's width without padding: symbol, indicator part, gap and title.
    const int content = widthWithoutTitle() - 2 * m_look.padding + gap + titleWidth;
    const bool centred = title.isEmpty() && !m_look.indicator;
    // A lone symbol is centred exactly, so a 14 px symbol in a 30 px button starts at x 8.
    // Otherwise the whole content block is centred, but it never starts left of the padding.
    int x = centred ? (width() - m_look.symbolPixels) / 2 : qMax(m_look.padding, (width() - content) / 2);
    if (!m_symbol.isEmpty()) {
        const QRect symbolRect(x, (height() - m_look.symbolPixels) / 2, m_look.symbolPixels, m_look.symbolPixels);
        symbolImage(m_symbol, foreground).paint(&painter, symbolRect);
        x += m_look.symbolPixels + gap;
    }
    if (!title.isEmpty()) {
        painter.setFont(titleFont());
        painter.setPen(foreground);
        painter.drawText(QRect(x, 0, titleWidth, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, title);
        x += titleWidth;
    }
    if (m_look.indicator) {
        const QRect indicatorRect(x + kIndicatorGap, (height() - kIndicatorPixels) / 2, kIndicatorPixels, kIndicatorPixels);
        // The chevron comes last, 4 px after the symbol or title.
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
    // Tracked with a QPointer because the base press may run a menu's loop, during which this
    // button can be deleted.
    const QPointer<SymbolButton> self(this);
    QToolButton::mousePressEvent(event);
    // A press on a menu button returns only once its menu has closed. The menu took the pointer
    // while it was open, so no leave came if the pointer went elsewhere meanwhile.
    if (self && menu() && popupMode() == QToolButton::InstantPopup) {
        // The hover flag is re-read from where the pointer is now.
        m_hovering = rect().contains(mapFromGlobal(QCursor::pos()));
        update();
    }
}

void SymbolButton::changeEvent(QEvent* event)
{
    // The fill and the foreground depend on the enabled state and the palette, so either change
    // needs a repaint.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
    QToolButton::changeEvent(event);
}
