/*
 * Paints the tiles of the icon view. Each tile gets a rounded background, then either the item's
 * thumbnail, fitted and centred in a square of the icon size with a blurred drop shadow, or the
 * model's icon, and then the name on two lines below unless that name is being edited. tileSize,
 * nameRect and paint share the same padding and spacing constants, so the name lands where the
 * size hint left room for it. shadowOf makes shadows in device pixels, and paintShadow keeps them
 * in one cache shared by all tiles, keyed by picture and size.
 */
#include "IconTile.h"

#include "CellBackground.h"
#include "ItemName.h"
#include "VisibleItemsModel.h"

#include <QCache>
#include <QIcon>
#include <QPainter>

#include <vector>

namespace {
constexpr int kStackExtraWidth = 50; // the tile is the icon size plus this wide
constexpr int kVerticalPadding = 8;
constexpr int kPartSpacing = 6;
constexpr int kNameLines = 2;
constexpr qreal kNameFontSize = 11.5;
constexpr qreal kCornerRadius = 5;
constexpr qreal kShadowOpacity = 0.25;
constexpr int kShadowRadius = 2;
constexpr qsizetype kShadowCacheBytes = 16 * 1024 * 1024;

// The name area is two line spacings of the view's font set to the name's pixel size, which rounds
// to 12.
int nameHeight(const QFont& font)
{
    QFont f = font;
    f.setPixelSize(qRound(kNameFontSize));
    return kNameLines * QFontMetrics(f).lineSpacing();
}

// The soft shadow of a picture drawn `size` device pixels big: its alpha in black at the
// shadow's opacity, blurred by `margin` device pixels, with that margin all round. A
// photo gets a soft rectangle, a logo or an icon with transparent parts the outline of its shape.
QImage shadowOf(const QImage& picture, const QSize& size, int margin)
{
    // The picture is drawn inset by the margin on every side. Example: a 100×80 picture with
    // margin 4 gives a 108×88 image.
    QImage silhouette(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        QPainter painter(&silhouette);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(margin, margin), size), picture);
        // SourceIn keeps each pixel's coverage but replaces its colour with black at the shadow
        // opacity, so an opaque pixel ends near alpha 64 and a transparent one stays at 0.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QColor shade(Qt::black);
        shade.setAlphaF(kShadowOpacity);
        painter.fillRect(silhouette.rect(), shade);
    }
    // A box blur of the alpha, across then down; black premultiplied is alpha alone.
    const int width = silhouette.width();
    const int height = silhouette.height();
    // Every sum is divided by the full span even near the edges, where fewer samples are read, so
    // the blur fades out toward the image border. Example: margin 4 gives span 9.
    const int span = 2 * margin + 1;
    std::vector<int> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(silhouette.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * width + x] = qAlpha(line[x]);
    }
    std::vector<int> across(alpha.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int k = std::max(0, x - margin); k <= std::min(width - 1, x + margin); ++k)
                sum += alpha[size_t(y) * width + k];
            across[size_t(y) * width + x] = sum / span;
        }
    }
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(silhouette.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int k = std::max(0, y - margin); k <= std::min(height - 1, y + margin); ++k)
                sum += across[size_t(k) * width + x];
            // Black written this way is valid premultiplied data, since all its colour channels
            // are zero.
            line[x] = qRgba(0, 0, 0, sum / span);
        }
    }
    return silhouette;
}

// Shadows are made once per picture and size: scrolling repaints tiles often.
void paintShadow(QPainter* painter, const QImage& picture, const QRectF& target)
{
    static QCache<QString, QImage> shadows(kShadowCacheBytes);
    // A painter without a device counts as ratio 1. Example: a 64×48 target at ratio 2 gives a
    // 128×96 shadow with a margin of 4.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize size = (target.size() * ratio).toSize();
    const int margin = qRound(kShadowRadius * ratio);
    if (size.isEmpty())
        return;
    // The key joins the picture's cache key and its device size, so the same picture at another
    // size or pixel ratio gets its own shadow.
    const QString key = QString::number(picture.cacheKey()) + QLatin1Char('@') + QString::number(size.width())
        + QLatin1Char('x') + QString::number(size.height());
    QImage* shadow = shadows.object(key);
    if (!shadow) {
        shadow = new QImage(shadowOf(picture, size, margin));
        const qsizetype cost = shadow->sizeInBytes();
        // The cost in bytes counts against the cache's byte limit; the cache owns the image and
        // may drop it on insert, hence the lookup again and the return when it is gone.
        shadows.insert(key, shadow, cost);
        shadow = shadows.object(key);
        if (!shadow)
            return;
    }
    // The margin goes back to logical pixels; the area grows by it on every side and shifts down
    // one pixel, so the shadow shows under the picture.
    const qreal outset = margin / ratio;
    const QRectF area = target.adjusted(-outset, -outset, outset, outset).translated(0, 1);
    painter->drawImage(area, *shadow);
}
} // namespace

IconTile::IconTile(const VisibleItemsModel* model, int size, Thumbnail thumbnail, QObject* parent)
    : ItemCellDelegate(model, parent), m_size(size), m_thumbnail(std::move(thumbnail))
{
}

QSize IconTile::tileSize(int size, const QFont& font)
{
    return {size + kStackExtraWidth, kVerticalPadding + size + kPartSpacing + nameHeight(font) + kVerticalPadding};
}

QSize IconTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return tileSize(m_size, option.font);
}

QRect IconTile::nameRect(const QStyleOptionViewItem& option) const
{
    const QRect tile = option.rect;
    const int top = tile.top() + kVerticalPadding + m_size + kPartSpacing;
    return QRect(tile.left() + 2, top, tile.width() - 4, nameHeight(option.font));
}

void IconTile::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    CellBackground::paint(painter, option.rect, kCornerRadius, option.state, option.palette, true);
    const FileItem& item = m_model->item(index.row());
    // A square of the icon size, centred across the tile and set the same padding below its top
    // that nameRect uses.
    const QRect frame(option.rect.left() + (option.rect.width() - m_size) / 2, option.rect.top() + kVerticalPadding,
                      m_size, m_size);
    const std::optional<QImage> thumbnail = m_thumbnail ? m_thumbnail(item) : std::nullopt;
    if (thumbnail && !thumbnail->isNull()) {
        // Example: a 200×100 image in a 96 frame scales to 96×48 and is centred 24 pixels below
        // the frame's top.
        QSizeF fitted = thumbnail->deviceIndependentSize();
        fitted.scale(frame.size(), Qt::KeepAspectRatio);
        const QRectF picture(frame.left() + (frame.width() - fitted.width()) / 2,
                             frame.top() + (frame.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        paintShadow(painter, *thumbnail, picture);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(picture, *thumbnail);
        painter->restore();
    } else {
        index.data(Qt::DecorationRole).value<QIcon>().paint(painter, frame, Qt::AlignCenter);
    }
    // The name is not painted while it is being edited, so the edit field does not sit over
    // painted text.
    if (m_name && !m_name->isEditing(index))
        m_name->paint(painter, nameRect(option), item, option.font, option.palette.color(QPalette::Text));
}
