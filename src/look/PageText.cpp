/*
 * Builds labels and fonts for the pages' shared text styles, sized in pixels. The dimmed variant
 * uses the palette's placeholder-text colour.
 */
#include "PageText.h"

#include "model/Lang.h"

#include <QLabel>
#include <QPalette>

namespace PageText {

QFont font(const QFont& base, qreal pixelSize, QFont::Weight weight)
{
    QFont f = base;
    // Pixel size, rounded: 13.5 becomes 14.
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(weight);
    return f;
}

QColor secondary(const QPalette& palette)
{
    return palette.color(QPalette::PlaceholderText);
}

QLabel* label(const QString& text, qreal pixelSize, QFont::Weight weight, bool secondaryStyle, QWidget* parent)
{
    auto* result = new QLabel(parent);
    result->setTextFormat(Qt::PlainText);
    // Starts from the label's own font, so the family and other attributes stay as inherited.
    result->setFont(font(result->font(), pixelSize, weight));
    // The same role that secondary() reads, so both give one colour.
    if (secondaryStyle)
        result->setForegroundRole(QPalette::PlaceholderText);
    result->setText(text);
    return result;
}

QLabel* heading(const QString& portuguese, QWidget* parent)
{
    return label(Lang::text(portuguese), 14, QFont::DemiBold, false, parent);
}

} // namespace PageText
