#pragma once

#include "GalleryLayout.h"
#include "GalleryMonth.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QPixmap>
#include <QPointer>
#include <QSet>

#include <optional>

class TarrowState;

// The scrolled months of the gallery: each month's heading pinned to the top while its section
// scrolls, over a grid of square tiles. Only the rows on screen are painted and only their
// thumbnails asked for, so 5,000 photos scroll as smoothly as fifty. It reports clicks,
// double clicks and menu requests; what they do is the page's business.
class GalleryGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit GalleryGrid(TarrowState* state, QWidget* parent = nullptr);

    void setMonths(const QList<GalleryMonth>& months);
    const QList<GalleryMonth>& months() const { return m_months; }
    void setTileSize(qreal size);
    qreal tileSize() const { return m_tileSize; }
    const GalleryLayout& layout() const { return m_layout; }

    // The photo at `viewportPos`, if a tile is there.
    std::optional<GalleryPhoto> photoAt(const QPoint& viewportPos) const;
    // Where the photo's tile lies in the viewport.
    QRect tileRect(const QString& id) const;

    // Thumbnails are asked for at this size whatever the tiles' size.
    static constexpr qreal kThumbnailSize = 320;

Q_SIGNALS:
    void photoClicked(const GalleryPhoto& photo, Qt::KeyboardModifiers modifiers);
    void photoDoubleClicked(const GalleryPhoto& photo);
    void menuRequested(const GalleryPhoto& photo, const QPoint& globalPos);
    void emptySpaceClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void relayout();
    void paintHeader(QPainter& painter, const GalleryMonth& month, int top) const;
    // The thumbnail scaled to cover a tile; asks for it once when it is not known yet.
    QPixmap picture(const QString& id, int side);
    const GalleryPhoto& photo(const GalleryLayout::Hit& hit) const;
    void setHovered(const std::optional<QString>& id);

    QPointer<TarrowState> m_state;
    QList<GalleryMonth> m_months;
    QHash<QString, GalleryLayout::Hit> m_index;
    GalleryLayout m_layout;
    qreal m_tileSize = 150;
    int m_headerHeight = 0;
    std::optional<QString> m_hovered;
    std::optional<GalleryPhoto> m_pressed;
    QPoint m_pressPos;
    bool m_releaseEndsDoubleClick = false;
    // Thumbnails being generated, and those that could not be: not asked again until the
    // months are published anew.
    QSet<QString> m_requested;
    QSet<QString> m_failed;
    // Scaled thumbnails, bounded by bytes.
    QCache<QString, QPixmap> m_scaled;
};
