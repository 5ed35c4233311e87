/*
 * Paints the list view's one-line cell. The shared rounded background goes down first, then the
 * icon from the model's decoration role at the left, centred vertically, then the item's name
 * through the name painter. Every cell has the same fixed size, whatever the index.
 */
#include "ListCell.h"

#include "CellBackground.h"
#include "ItemName.h"
#include "VisibleItemsModel.h"

#include <QIcon>
#include <QPainter>

namespace {
constexpr int kIconSize = 16;
constexpr int kPartSpacing = 7;
constexpr int kSidePadding = 6;
constexpr qreal kCornerRadius = 4;
} // namespace

QSize ListCell::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return kSize;
}

QRect ListCell::nameRect(const QStyleOptionViewItem& option) const
{
    // The name starts after the padding, icon and gap: 6 + 16 + 7 = 29 pixels from the left, and
    // stops 6 pixels short of the right.
    return option.rect.adjusted(kSidePadding + kIconSize + kPartSpacing, 0, -kSidePadding, 0);
}

void ListCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    CellBackground::paint(painter, option.rect, kCornerRadius, option.state, option.palette, false);
    const QRect cell = option.rect;
    // The icon is centred vertically: in a 24-high cell, (24 - 16) / 2 puts it 4 pixels below the
    // top.
    const QRect iconRect(cell.left() + kSidePadding, cell.top() + (cell.height() - kIconSize) / 2, kIconSize, kIconSize);
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, iconRect, Qt::AlignCenter);
    // The name is drawn only when a name painter is set, and never over the row whose name is
    // being edited.
    if (m_name && !m_name->isEditing(index))
        m_name->paint(painter, nameRect(option), m_model->item(index.row()), option.font,
                      option.palette.color(QPalette::Text));
}
