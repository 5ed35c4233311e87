/*
 * Lays out and paints the sidebar's rows from each row's own data roles: kind, indent, highlight
 * flag, icon and title. sizeHint gives every kind a fixed height and leaves the width to the list.
 * paint draws nothing for a gap, bold small text for a header, and an icon with an elided title
 * for place and pinned rows. Both paint and outside callers go through contentRect, so the list's
 * margin and a row's indent are applied the same way everywhere.
 */
#include "SidebarRow.h"

#include "look/PlatformColours.h"
#include "model/TarrowTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kListMargin = 8;
constexpr int kIconPixels = 18;
constexpr int kPaddingH = 6;
constexpr int kPaddingV = 3;
constexpr int kSpacing = 8;
constexpr int kTitlePixels = 13;
constexpr int kHeaderPixels = 11;
constexpr int kGapHeight = 10;
constexpr int kHeaderHeight = 26;
} // namespace

// Insets 8 px from both sides, plus the indent on the leading side only; a 200 px wide row with
// indent 12 takes x 20 to 191.
QRect SidebarRow::contentRect(const QRect& rowRect, int indent)
{
    return rowRect.adjusted(kListMargin + indent, 0, -kListMargin, 0);
}

QSize SidebarRow::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The width of 0 leaves the width to the list.
    switch (static_cast<Kind>(index.data(KindRole).toInt())) {
    case Kind::gap:
        return QSize(0, kGapHeight);
    case Kind::header:
        return QSize(0, kHeaderHeight);
    case Kind::place:
    case Kind::pinned:
        break;
    }
    // Place and pinned rows are 18 + 2 × 3 = 24 px tall.
    return QSize(0, kIconPixels + 2 * kPaddingV);
}

void SidebarRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Kind kind = static_cast<Kind>(index.data(KindRole).toInt());
    if (kind == Kind::gap)
        return;
    // Saved here and restored on both exits, so the font, pen and hints set below never leak into
    // other rows.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = option.palette;
    const QRect row = contentRect(option.rect, index.data(IndentRole).toInt());
    const QString title = index.data(Qt::DisplayRole).toString();
    QFont font = option.font;

    if (kind == Kind::header) {
        font.setPixelSize(kHeaderPixels);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(PlatformColours::secondary(colours));
        // Bottom-aligned 3 px above the row's end, so the title of a 26 px header sits close to
        // the rows it heads.
        painter->drawText(row.adjusted(kPaddingH, 0, -kPaddingH, -3), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                          title);
        painter->restore();
        return;
    }

    if (index.data(SelectedRole).toBool()) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(row), 5, 5);
        painter->fillPath(fill, PlatformColours::faded(PlatformColours::primary(colours), 0.1));
        QPainterPath capsule;
        // A 3 × 14 px pill centred on the row, starting 2 px left of the fill so it straddles its
        // leading edge.
        capsule.addRoundedRect(QRectF(row.left() - 2, row.center().y() - 7 + 0.5, 3, 14), 1.5, 1.5);
        painter->fillPath(capsule, TarrowTheme::accent());
    }
    // Vertically centred: in a 24 px row the icon's top is (24 − 18) / 2 = 3 px down.
    const QRect iconRect(row.left() + kPaddingH, row.top() + (row.height() - kIconPixels) / 2, kIconPixels, kIconPixels);
    // An empty icon keeps its space blank.
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, iconRect);

    font.setPixelSize(kTitlePixels);
    painter->setFont(font);
    painter->setPen(PlatformColours::primary(colours));
    // QRect::right() is the last pixel, hence the +1. With the content starting at x 8, the icon
    // spans 14 to 31 and the title starts at 40.
    const QRect titleRect(iconRect.right() + 1 + kSpacing, row.top(), row.right() - kPaddingH - iconRect.right() - kSpacing,
                          row.height());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(title, Qt::ElideRight, titleRect.width()));
    painter->restore();
}
