#include "ClampedLabel.h"

#include <QEvent>
#include <QTextLayout>

ClampedLabel::ClampedLabel(int maxLines, QWidget* parent)
    : QLabel(parent)
    , m_maxLines(maxLines)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
}

void ClampedLabel::setFullText(const QString& text)
{
    m_fullText = text;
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
    if (event->type() == QEvent::FontChange)
        refit();
}

// Lays the text out at the label's width and shows it with a line break at every line end, so
// the label itself never wraps (it would not break a long name without blanks).
void ClampedLabel::refit()
{
    QString laid = m_fullText;
    laid.replace(u'\n', QChar::LineSeparator);
    const int width = contentsRect().width();
    if (width <= 0) {
        setText(laid);
        return;
    }
    QTextLayout layout(laid, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    bool cut = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == m_maxLines) {
            cut = true;
            break;
        }
        lastStart = line.textStart();
        lines.append(laid.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (cut) {
        const QString rest = laid.mid(lastStart).replace(QChar::LineSeparator, u' ');
        lines.last() = fontMetrics().elidedText(rest, Qt::ElideRight, width);
    }
    for (QString& line : lines) {
        while (line.endsWith(QChar::LineSeparator) || line.endsWith(u' '))
            line.chop(1);
    }
    const QString shown = lines.join(u'\n');
    if (shown != text())
        setText(shown);
}
