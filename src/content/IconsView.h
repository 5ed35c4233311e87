#pragma once

#include "CellGridView.h"

#include <QImage>
#include <QSet>

#include <optional>

// The icon modes: tiles in rows of adaptive columns, scrolling down. Each file's tile shows
// its thumbnail at the tile's size once the shared cache has it; only tiles that are drawn
// ask for one, and folders never do.
class IconsView : public CellGridView {
    Q_OBJECT
public:
    IconsView(TarrowState* state, int size, QWidget* parent = nullptr);

    int iconSize() const { return m_size; }
    // Columns and their width for a view `width` wide: as many columns of at least the icon
    // size plus 56 as fit, 6 apart, inside the 14-pixel padding, sharing the room left.
    static std::pair<int, int> columns(int width, int size);

protected:
    void layoutGrid() override;

private:
    std::optional<QImage> thumbnail(const FileItem& item);
    void thumbnailArrived(const QString& path);

    int m_size = 0;
    // Loads asked for and not answered yet, so a repaint does not ask again.
    QSet<QString> m_pending;
    // Files that could not be pictured: asked again with the next listing, not at every
    // repaint of their tile.
    QSet<QString> m_failed;
};
