#pragma once

#include <QList>
#include <QRect>

#include <optional>

// Where everything of the gallery lies in its scrolled content, worked out from the number of
// photos of each month alone, so laying out 5,000 photos costs as little as laying out ten:
// per month a header, then a grid of square tiles whose columns are between `tileSize` and
// 1.6 x `tileSize` wide, 4 apart; 18 between a header and its grid and between months, 18 at
// the sides and the bottom.
class GalleryLayout {
public:
    struct Section {
        int headerTop = 0;
        int gridTop = 0;
        int gridHeight = 0;
        int count = 0;
    };
    struct Hit {
        int month = 0;
        int photo = 0;
    };

    GalleryLayout() = default;
    GalleryLayout(const QList<int>& counts, int width, qreal tileSize, int headerHeight);

    const QList<Section>& sections() const { return m_sections; }
    int columns() const { return m_columns; }
    int side() const { return m_side; }
    int headerHeight() const { return m_headerHeight; }
    int contentHeight() const { return m_height; }

    QRect tileRect(int month, int photo) const;
    // The tile under `point` (content coordinates); none between tiles and on headers.
    std::optional<Hit> hit(const QPoint& point) const;
    // The first month whose section (header to the end of its grid) reaches below `y`.
    int firstSectionBelow(int y) const;

    static constexpr int kMargin = 18;
    static constexpr int kSpacing = 4;
    static constexpr qreal kWidestColumn = 1.6;

private:
    QList<Section> m_sections;
    int m_columns = 1;
    int m_side = 0;
    int m_left = 0;
    int m_headerHeight = 0;
    int m_height = 0;
};
