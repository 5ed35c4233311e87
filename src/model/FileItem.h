#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QMetaType>
#include <QString>

// One listed entry of a folder or of a search result. A plain value: never changed, only
// replaced. `id` is the entry's canonical path (see Paths) and its identity in selections.
struct FileItem {
    QString id;
    QString name;
    bool isFolder = false;
    qint64 size = 0; // -1 for folders and packages, 0 when unknown
    QDateTime modified;
    QString kind;

    // The platform's "distant past": the modification date of an entry that has none.
    static const QDateTime& distantPast();

    // Equal when all six fields are; names and kinds under canonical equivalence.
    bool operator==(const FileItem& other) const;
    bool operator!=(const FileItem& other) const { return !(*this == other); }
};

size_t qHash(const FileItem& item, size_t seed = 0);

Q_DECLARE_METATYPE(FileItem)
