#include "ListCell.h"

#include "CellBackground.h"
#include "ItemName.h"
#include "VisibleItemsModel.h"

#include <QIcon>
#include <QPainter>

namespace {
constexpr int iconSize = 16;
constexpr int partSpacing = 7;
constexpr int sidePadding = 6;
constexpr qreal cornerRadius = 4;
} // namespace

QSize ListCell::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return size;
}

QRect ListCell::nameRect(const QStyleOptionViewItem& option) const
{
    return option.rect.adjusted(sidePadding + iconSize + partSpacing, 0, -sidePadding, 0);
}

void ListCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    CellBackground::paint(painter, option.rect, cornerRadius, option.state, option.palette, false);
    const QRect cell = option.rect;
    const QRect iconRect(cell.left() + sidePadding, cell.top() + (cell.height() - iconSize) / 2, iconSize, iconSize);
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, iconRect, Qt::AlignCenter);
    if (m_name && !m_name->isEditing(index))
        m_name->paint(painter, nameRect(option), m_model->item(index.row()), option.font,
                      option.palette.color(QPalette::Text));
}
