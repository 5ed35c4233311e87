#pragma once

#include "GalleryPhoto.h"

#include <QList>
#include <QString>

// One section of the gallery: the photos of one calendar month, newest first.
struct GalleryMonth {
    QString id;    // year "-" month, unpadded: "2024-3"
    QString title; // "Março de 2024", "March 2024"
    QList<GalleryPhoto> photos;
};
