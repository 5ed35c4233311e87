#pragma once

#include "ItemCellDelegate.h"

// One cell of the list view, 250 by 24: the item's 16-pixel icon and its name on one line,
// on a rounded background tinted with the accent when selected, faintly while hovered.
class ListCell : public ItemCellDelegate {
    Q_OBJECT
public:
    static constexpr QSize kSize{250, 24};

    using ItemCellDelegate::ItemCellDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect nameRect(const QStyleOptionViewItem& option) const override;
};
