#pragma once

#include "FileItem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <utility>
#include <vector>

// Lists of a large folder's items changed by a few entries, made from the lists shown without
// hashing or sorting every item. Safe on any thread.
namespace ItemLists {

// The indexes of the items whose ids are among `ids`, in ascending order.
std::vector<qsizetype> indexesOf(const QList<FileItem>& items, const QSet<QString>& ids);

// `items` without the items at `removed` (ascending indexes) and with every item of `inserted`
// placed before the item at its index (the size of `items`: at the end). `inserted` is
// ascending by index; items of one index keep their order.
QList<FileItem> spliced(const QList<FileItem>& items, const std::vector<qsizetype>& removed,
                        const std::vector<std::pair<qsizetype, FileItem>>& inserted);

} // namespace ItemLists
