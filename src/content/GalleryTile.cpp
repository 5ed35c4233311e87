/*
 * Paints one gallery tile with a painter the caller sets up. It lays down a faint fill, then the
 * thumbnail centred and clipped to the square. On top go a play badge for videos and either the
 * selection border with a check or a hover veil. The painter state is saved and restored, so the
 * caller's pen, brush and clipping survive.
 */
#include "GalleryTile.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {
// Alpha fraction of the window text colour for the empty square, so it reads on light and dark
// palettes alike.
constexpr qreal kEmptyFill = 0.06;
constexpr qreal kHoverVeil = 0.08;
constexpr int kBorder = 3;
constexpr int kPlaySize = 20;
constexpr int kPlayInset = 6;
constexpr int kCheckSize = 16;
constexpr int kCheckInset = 5;

void paintPlayBadge(QPainter& painter, const QRectF& disc)
{
    // A soft shadow first, then a white ring with a white triangle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 84));
    // The shadow disc is 1.5 pixels larger on each side than the badge, so it shows as a dark rim.
    painter.drawEllipse(disc.adjusted(-1.5, -1.5, 1.5, 1.5));
    QPainterPath ring;
    ring.addEllipse(disc);
    QPainterPath triangle;
    const QPointF c = disc.center();
    const qreal r = disc.width() / 2;
    triangle.moveTo(c.x() - 0.3 * r, c.y() - 0.45 * r);
    triangle.lineTo(c.x() + 0.5 * r, c.y());
    triangle.lineTo(c.x() - 0.3 * r, c.y() + 0.45 * r);
    triangle.closeSubpath();
    // The triangle is cut out of a filled disc, so the play symbol is a hole through which the
    // shadow and thumbnail show.
    painter.fillPath(ring.subtracted(triangle), Qt::white);
}

void paintCheck(QPainter& painter, const QRectF& disc, const QColor& accent)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // A white disc one pixel wider sits under the accent disc, giving it a white outline against
    // the photo.
    painter.drawEllipse(disc.adjusted(-1, -1, 1, 1));
    painter.setBrush(accent);
    painter.drawEllipse(disc);
    const qreal s = disc.width();
    QPainterPath tick;
    tick.moveTo(disc.left() + 0.27 * s, disc.top() + 0.52 * s);
    tick.lineTo(disc.left() + 0.44 * s, disc.top() + 0.68 * s);
    tick.lineTo(disc.left() + 0.74 * s, disc.top() + 0.35 * s);
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}
} // namespace

namespace GalleryTile {

void paint(QPainter& painter, const QRect& square, const QPixmap& picture, const Look& look,
           const QPalette& palette, const QColor& accent)
{
    painter.save();
    QColor fill = palette.color(QPalette::WindowText);
    fill.setAlphaF(kEmptyFill);
    painter.fillRect(square, fill);
    if (!picture.isNull()) {
        const QSizeF size = picture.deviceIndependentSize();
        // Centres the possibly larger pixmap on the square; QRect's centre rounds toward the top
        // left for even sizes, hence the +1.
        const QPointF topLeft(square.center().x() + 1 - size.width() / 2, square.center().y() + 1 - size.height() / 2);
        painter.setClipRect(square);
        painter.drawPixmap(topLeft, picture);
        painter.setClipping(false);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.isVideo)
        paintPlayBadge(painter, QRectF(square.left() + kPlayInset, square.bottom() + 1 - kPlayInset - kPlaySize, kPlaySize, kPlaySize));
    if (look.selected) {
        painter.setPen(QPen(accent, kBorder, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen width so the 3-pixel stroke lies wholly inside the square instead
        // of spilling onto neighbours.
        painter.drawRect(QRectF(square).adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0));
        // Same inclusive-edge adjustment as the play badge, placing the check 5 pixels in from the
        // upper right corner.
        paintCheck(painter, QRectF(square.right() + 1 - kCheckInset - kCheckSize, square.top() + kCheckInset, kCheckSize, kCheckSize), accent);
    } else if (look.hovering) {
        painter.fillRect(square, QColor(255, 255, 255, int(255 * kHoverVeil)));
    }
    painter.restore();
}

} // namespace GalleryTile
