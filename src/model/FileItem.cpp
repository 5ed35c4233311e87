/*
 * Gives FileItem its equality and hash: the hash takes names and kinds in their Text::nfc form, so
 * two items that operator== counts equal under Text::equal also hash alike.
 */
#include "FileItem.h"

#include "platform/Text.h"

const QDateTime& FileItem::distantPast()
{
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

bool FileItem::operator==(const FileItem& other) const
{
    return id == other.id && isFolder == other.isFolder && size == other.size
        && modified == other.modified && Text::equal(name, other.name) && Text::equal(kind, other.kind);
}

size_t qHash(const FileItem& item, size_t seed)
{
    return qHashMulti(seed, item.id, Text::nfc(item.name), item.isFolder, item.size,
                      item.modified.toMSecsSinceEpoch(), Text::nfc(item.kind));
}
