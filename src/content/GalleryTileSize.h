#pragma once

#include <QObject>

// The gallery's tile size, the setting "Tarrow.gallerySize" that every gallery page follows:
// a change made on one page resizes them all. Main thread only.
class GalleryTileSize : public QObject {
    Q_OBJECT
public:
    static constexpr int kSmallest = 90;
    static constexpr int kLargest = 300;

    static GalleryTileSize& shared();

    // The setting's size, kept within the range.
    static qreal saved();
    // Saves `size` and tells every page.
    void set(int size);

Q_SIGNALS:
    void changed(int size);
};
