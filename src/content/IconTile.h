#pragma once

#include "ItemCellDelegate.h"
#include "model/FileItem.h"

#include <QImage>

#include <functional>
#include <optional>

// One tile of the icon view: the item's thumbnail (with a soft shadow) or else its icon,
// fitted into `size` by `size`, and its name centred on at most two lines below; the rounded
// background and outline show the selection.
class IconTile : public ItemCellDelegate {
    Q_OBJECT
public:
    // The picture of an item: its thumbnail when there is one (asked only for tiles drawn).
    using Thumbnail = std::function<std::optional<QImage>(const FileItem& item)>;

    IconTile(const VisibleItemsModel* model, int size, Thumbnail thumbnail, QObject* parent);

    // The tile's size for an icon size and the view's font.
    static QSize tileSize(int size, const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QRect nameRect(const QStyleOptionViewItem& option) const override;

private:
    int m_size = 0;
    Thumbnail m_thumbnail;
};
