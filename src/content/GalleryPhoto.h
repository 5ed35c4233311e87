#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

// One picture or video of the gallery, identified by its canonical path.
struct GalleryPhoto {
    QString id;
    QDateTime date; // when it was made; the distant past when nothing says
    bool isVideo = false;

    bool operator==(const GalleryPhoto& other) const
    {
        return id == other.id && date == other.date && isVideo == other.isVideo;
    }
    bool operator!=(const GalleryPhoto& other) const { return !(*this == other); }
};

inline size_t qHash(const GalleryPhoto& photo, size_t seed = 0)
{
    return qHashMulti(seed, photo.id, photo.date, photo.isVideo);
}
