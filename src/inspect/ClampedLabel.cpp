/*
 * Cuts the full text into lines itself and hands the QLabel only the joined lines it shows.
 * Setting the text or minimum lines, a resize and a font change each call refit. refit works out
 * how many lines fit the current height, clamps that between the minimum and maximum lines, and
 * sets the text only when it differs. The size hints ask for the height of the maximum and of the
 * minimum lines, so a layout may shrink the label down to its minimum lines.
 */
#include "ClampedLabel.h"

#include <QEvent>
#include <QTextLayout>

ClampedLabel::ClampedLabel(int maxLines, QWidget* parent)
    : QLabel(parent)
    , m_maxLines(maxLines)
    , m_minLines(maxLines)
{
    setTextFormat(Qt::PlainText);
    // The width is ignored so it follows the layout, not the text; Minimum vertically keeps every
    // line while the minimum equals the maximum.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
}

void ClampedLabel::setFullText(const QString& text)
{
    m_fullText = text;
    updateGeometry();
    refit();
}

void ClampedLabel::setMinimumLines(int lines)
{
    // Kept within 1 and the maximum: with a maximum of 3, asking for 5 gives 3 and the policy
    // stays Minimum.
    m_minLines = std::clamp(lines, 1, m_maxLines);
    setSizePolicy(QSizePolicy::Ignored, m_minLines < m_maxLines ? QSizePolicy::Preferred : QSizePolicy::Minimum);
    updateGeometry();
    refit();
}

void ClampedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ClampedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        refit();
    }
}

// Lays the text out at `width` and gives its lines, so the label itself never wraps (it would
// not break a long name without blanks).
QStringList ClampedLabel::linesAt(int width, int lines) const
{
    QString laid = m_fullText;
    laid.replace(u'\n', QChar::LineSeparator);
    if (width <= 0)
        return {laid};
    QTextLayout layout(laid, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList result;
    int lastStart = 0;
    bool cut = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Once `lines` lines are taken, the next line found means the text goes on: the last kept
        // line is redone from its start to the end, elided.
        if (result.size() == lines) {
            cut = true;
            break;
        }
        lastStart = line.textStart();
        result.append(laid.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (cut) {
        // With 2 lines and text that lays out as 3, the second line becomes everything from its
        // start on, with line separators as blanks, cut with "…" at `width`.
        const QString rest = laid.mid(lastStart).replace(QChar::LineSeparator, u' ');
        result.last() = fontMetrics().elidedText(rest, Qt::ElideRight, width);
    }
    for (QString& line : result) {
        while (line.endsWith(QChar::LineSeparator) || line.endsWith(u' '))
            line.chop(1);
    }
    return result;
}

int ClampedLabel::heightOf(int lines) const
{
    const QMargins margins = contentsMargins();
    // Counts the lines actually produced, so a short text asks only for the height it needs.
    const int shown = int(linesAt(contentsRect().width(), lines).size());
    return shown * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

// What the label asks for does not follow the lines it shows at the moment, or a label that
// gave up lines would never get them back.
QSize ClampedLabel::sizeHint() const
{
    return {QLabel::sizeHint().width(), heightOf(m_maxLines)};
}

QSize ClampedLabel::minimumSizeHint() const
{
    return {QLabel::minimumSizeHint().width(), heightOf(m_minLines)};
}

void ClampedLabel::refit()
{
    // The leading is added back because the last line needs none; for example, a height of 50 with
    // spacing 17 and leading 1 gives (50 + 1) / 17 = 3 lines. max(1, …) keeps a zero spacing from
    // dividing by zero.
    const int room = (contentsRect().height() + fontMetrics().leading()) / std::max(1, fontMetrics().lineSpacing());
    const int lines = std::clamp(room, m_minLines, m_maxLines);
    const QString shown = linesAt(contentsRect().width(), lines).join(u'\n');
    if (shown != text())
        setText(shown);
}
