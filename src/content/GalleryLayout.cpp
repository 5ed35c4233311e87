/*
 * Works out, from the photo count of each month alone, the column count, the tile side and every
 * section's offsets, then answers geometry questions (tile rectangles, which tile is under a
 * point, which section a height falls in) by arithmetic over those figures, with no per-photo
 * state.
 */
#include "GalleryLayout.h"

#include <algorithm>
#include <cmath>

GalleryLayout::GalleryLayout(const QList<int>& counts, int width, qreal tileSize, int headerHeight)
    : m_headerHeight(headerHeight)
{
    const int available = std::max(1, width - 2 * kMargin);
    const qreal narrowest = std::max<qreal>(1, tileSize);
    // As many columns of at least `tileSize` as fit, each adding one spacing; for width 1000,
    // available 964 and tileSize 150, (964 + 4) / 154 gives 6.
    m_columns = std::max(1, int((available + kSpacing) / (narrowest + kSpacing)));
    const qreal fitted = (available - (m_columns - 1) * kSpacing) / qreal(m_columns);
    // Tiles grow to share the leftover room but are capped at 1.6 × tileSize. Continuing the
    // example: (964 − 20) / 6 ≈ 157.3, floored to 157.
    m_side = std::max(1, int(std::floor(std::min(fitted, kWidestColumn * narrowest))));
    // Columns that cannot widen to fill the row are centred as a block.
    const int used = m_columns * m_side + (m_columns - 1) * kSpacing;
    // Example: 6 × 157 + 20 = 962 used, so the block starts at 18 + 1.
    m_left = kMargin + std::max(0, (available - used) / 2);

    int y = 0;
    m_sections.reserve(counts.size());
    for (int count : counts) {
        Section section;
        section.headerTop = y;
        section.gridTop = y + headerHeight + kMargin;
        section.count = count;
        // Rounds up so a partial last row still counts; an empty month gets a zero-height grid but
        // keeps its header and margins.
        const int rows = (count + m_columns - 1) / m_columns;
        section.gridHeight = rows > 0 ? rows * m_side + (rows - 1) * kSpacing : 0;
        y = section.gridTop + section.gridHeight + kMargin;
        m_sections.append(section);
    }
    m_height = y;
}

QRect GalleryLayout::tileRect(int month, int photo) const
{
    const Section& section = m_sections.at(month);
    const int row = photo / m_columns;
    const int column = photo % m_columns;
    return {m_left + column * (m_side + kSpacing), section.gridTop + row * (m_side + kSpacing), m_side, m_side};
}

int GalleryLayout::firstSectionBelow(int y) const
{
    // Sections' grid bottoms rise with their order, so a binary search works; a `y` exactly at a
    // grid's bottom belongs to the next month, and past the last grid the result is the section
    // count.
    const auto found = std::upper_bound(m_sections.cbegin(), m_sections.cend(), y, [](int value, const Section& section) {
        return value < section.gridTop + section.gridHeight;
    });
    return int(found - m_sections.cbegin());
}

std::optional<GalleryLayout::Hit> GalleryLayout::hit(const QPoint& point) const
{
    const int month = firstSectionBelow(point.y());
    if (month >= m_sections.size())
        return std::nullopt;
    const Section& section = m_sections.at(month);
    const int x = point.x() - m_left;
    const int y = point.y() - section.gridTop;
    // Negative offsets are the left margin or the header above the grid.
    if (x < 0 || y < 0)
        return std::nullopt;
    const int pitch = m_side + kSpacing;
    const int column = x / pitch;
    const int row = y / pitch;
    // The remainders reject the 4-pixel gaps between tiles.
    if (column >= m_columns || x % pitch >= m_side || y % pitch >= m_side)
        return std::nullopt;
    const int photo = row * m_columns + column;
    // Catches the empty slots on a month's last row.
    if (photo >= section.count)
        return std::nullopt;
    return Hit{month, photo};
}
