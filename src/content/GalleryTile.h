#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>

class QPainter;
class QPalette;

// How one photo of the gallery is drawn into its square: a faint square, the thumbnail filling
// it, a play badge on videos, and the selection's accent border and check mark, or a light
// veil while hovered.
namespace GalleryTile {

struct Look {
    bool isVideo = false;
    bool selected = false;
    bool hovering = false;
};

// `picture` is the thumbnail already scaled to cover the square (it may be larger and is
// centred and clipped); a null pixmap leaves the square empty.
void paint(QPainter& painter, const QRect& square, const QPixmap& picture, const Look& look,
           const QPalette& palette, const QColor& accent);

} // namespace GalleryTile
