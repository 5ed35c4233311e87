#pragma once

#include "ItemCellDelegate.h"

// The cells of the details tables: the name cell draws the item's icon and its ItemName; the
// other cells are dimmed one-line texts, the location shortened in the middle.
class DetailsCell : public ItemCellDelegate {
    Q_OBJECT
public:
    using ItemCellDelegate::ItemCellDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect nameRect(const QStyleOptionViewItem& option) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
