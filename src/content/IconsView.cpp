/*
 * Shows files as icon tiles in a grid that fills rows across, and layoutGrid works out the column
 * count and width from the viewport width. Thumbnails come from the shared Thumbnails cache. A
 * miss starts one load per file, tracked in m_pending and m_failed, and a picture that arrives
 * repaints only that file's tile. A model reset clears the failures, so those files are asked
 * again.
 */
#include "IconsView.h"

#include "IconTile.h"
#include "ItemName.h"
#include "Thumbnails.h"

namespace {
constexpr int kPadding = 14;
constexpr int kSpacing = 6;
constexpr int kColumnExtraWidth = 56; // a column is at least the icon size plus this wide
constexpr qreal kNameFontSize = 11.5;
constexpr int kNameLines = 2;
} // namespace

IconsView::IconsView(TarrowState* state, int size, QWidget* parent)
    : CellGridView(state, Flow::acrossRows, parent), m_size(size)
{
    auto* tiles = new IconTile(itemsModel(), size, [this](const FileItem& item) { return thumbnail(item); }, this);
    setCells(tiles, new ItemName(state, this, itemsModel(), ItemName::Style{kNameFontSize, true, kNameLines, false}));
    connect(itemsModel(), &QAbstractItemModel::modelReset, this, [this] { m_failed.clear(); });
    layoutGrid();
}

// Example: width 500 and size 64 give room 472, minimum 120, count 478 / 126 = 3 and width (472 −
// 12) / 3 = 153. A width smaller than the padding still gives one column of minimum width.
std::pair<int, int> IconsView::columns(int width, int size)
{
    const int room = std::max(0, width - 2 * kPadding);
    const int minimum = size + kColumnExtraWidth;
    const int count = std::max(1, (room + kSpacing) / (minimum + kSpacing));
    const int columnWidth = std::max(minimum, (room - (count - 1) * kSpacing) / count);
    return {count, columnWidth};
}

void IconsView::layoutGrid()
{
    const QSize tile = IconTile::tileSize(m_size, font());
    const auto [count, columnWidth] = columns(viewport()->width(), m_size);
    setGrid(tile, QSize(columnWidth, tile.height()), kPadding, QSize(kSpacing, kSpacing), count);
}

std::optional<QImage> IconsView::thumbnail(const FileItem& item)
{
    if (item.isFolder)
        return std::nullopt;
    if (std::optional<QImage> image = Thumbnails::cached(item.id, m_size))
        return image;
    if (!m_pending.contains(item.id) && !m_failed.contains(item.id)) {
        m_pending.insert(item.id);
        const QString path = item.id;
        // The answer clears the pending mark; a picture repaints the tile, while a failure is
        // recorded so that repaints do not ask again.
        Thumbnails::load(path, m_size, this, [this, path](const std::optional<QImage>& image) {
            m_pending.remove(path);
            if (image)
                thumbnailArrived(path);
            else
                m_failed.insert(path);
        });
    }
    return std::nullopt;
}

void IconsView::thumbnailArrived(const QString& path)
{
    // A file no longer listed has a negative row, and then nothing is repainted.
    const int row = itemsModel()->row(path);
    if (row >= 0)
        viewport()->update(visualRect(itemsModel()->index(row, 0)));
}
