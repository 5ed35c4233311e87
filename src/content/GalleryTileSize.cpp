#include "GalleryTileSize.h"

#include "platform/Settings.h"

#include <algorithm>
#include <cmath>

namespace {
const QString kSizeKey = QStringLiteral("Tarrow.gallerySize");
constexpr qreal kDefaultSize = 150;
} // namespace

GalleryTileSize& GalleryTileSize::shared()
{
    static auto* size = new GalleryTileSize;
    return *size;
}

qreal GalleryTileSize::saved()
{
    const qreal size = Settings::value(kSizeKey, kDefaultSize).toDouble();
    // A broken value (none, zero, not a number) must not collapse the grid.
    if (!std::isfinite(size))
        return kDefaultSize;
    return std::clamp<qreal>(size, kSmallest, kLargest);
}

void GalleryTileSize::set(int size)
{
    Settings::setValue(kSizeKey, double(size));
    Q_EMIT changed(size);
}
