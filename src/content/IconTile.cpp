#include "IconTile.h"

#include "CellBackground.h"
#include "ItemName.h"
#include "VisibleItemsModel.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int stackExtraWidth = 50; // the tile is the icon size plus this wide
constexpr int verticalPadding = 8;
constexpr int partSpacing = 6;
constexpr int nameLines = 2;
constexpr qreal nameFontSize = 11.5;
constexpr qreal cornerRadius = 5;
constexpr qreal shadowOpacity = 0.25;
constexpr int shadowRadius = 2;

int nameHeight(const QFont& font)
{
    QFont f = font;
    f.setPixelSize(qRound(nameFontSize));
    return nameLines * QFontMetrics(f).lineSpacing();
}

// A soft shadow of radius 2, one pixel down, under a picture.
void paintShadow(QPainter* painter, const QRectF& picture)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (int step = shadowRadius; step >= 1; --step) {
        QColor shade(0, 0, 0);
        shade.setAlphaF(shadowOpacity / (shadowRadius + 1) * (shadowRadius + 1 - step));
        painter->setBrush(shade);
        painter->drawRoundedRect(picture.translated(0, 1).adjusted(-step, -step, step, step), step, step);
    }
    painter->restore();
}
} // namespace

IconTile::IconTile(const VisibleItemsModel* model, int size, Thumbnail thumbnail, QObject* parent)
    : ItemCellDelegate(model, parent), m_size(size), m_thumbnail(std::move(thumbnail))
{
}

QSize IconTile::tileSize(int size, const QFont& font)
{
    return {size + stackExtraWidth, verticalPadding + size + partSpacing + nameHeight(font) + verticalPadding};
}

QSize IconTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return tileSize(m_size, option.font);
}

QRect IconTile::nameRect(const QStyleOptionViewItem& option) const
{
    const QRect tile = option.rect;
    const int top = tile.top() + verticalPadding + m_size + partSpacing;
    return QRect(tile.left() + 2, top, tile.width() - 4, nameHeight(option.font));
}

void IconTile::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    CellBackground::paint(painter, option.rect, cornerRadius, option.state, option.palette, true);
    const FileItem& item = m_model->item(index.row());
    const QRect frame(option.rect.left() + (option.rect.width() - m_size) / 2, option.rect.top() + verticalPadding,
                      m_size, m_size);
    const std::optional<QImage> thumbnail = m_thumbnail ? m_thumbnail(item) : std::nullopt;
    if (thumbnail && !thumbnail->isNull()) {
        QSizeF fitted = thumbnail->deviceIndependentSize();
        fitted.scale(frame.size(), Qt::KeepAspectRatio);
        const QRectF picture(frame.left() + (frame.width() - fitted.width()) / 2,
                             frame.top() + (frame.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        paintShadow(painter, picture);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(picture, *thumbnail);
        painter->restore();
    } else {
        index.data(Qt::DecorationRole).value<QIcon>().paint(painter, frame, Qt::AlignCenter);
    }
    if (m_name && !m_name->isEditing(index))
        m_name->paint(painter, nameRect(option), item, option.font, option.palette.color(QPalette::Text));
}
