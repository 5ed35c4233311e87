#include "ItemLists.h"

#include <algorithm>
#include <new>

namespace ItemLists {

namespace {
// Up to this many ids are compared one by one; more are looked up by hash.
constexpr qsizetype kFewIds = 64;
} // namespace

std::vector<qsizetype> indexesOf(const QList<FileItem>& items, const QSet<QString>& ids)
{
    std::vector<qsizetype> found;
    if (ids.isEmpty())
        return found;
    if (ids.size() > kFewIds) {
        for (qsizetype index = 0; index < items.size(); ++index) {
            if (ids.contains(items.at(index).id))
                found.push_back(index);
        }
        return found;
    }
    // A few ids against a large folder: the lengths, kept in the items themselves, rule out
    // nearly every item before any text is read, where a hash would read every id.
    const QStringList wanted(ids.cbegin(), ids.cend());
    for (qsizetype index = 0; index < items.size(); ++index) {
        const QString& id = items.at(index).id;
        for (const QString& one : wanted) {
            if (id.size() == one.size() && id == one) {
                found.push_back(index);
                break;
            }
        }
    }
    return found;
}

QList<FileItem> spliced(const QList<FileItem>& items, const std::vector<qsizetype>& removed,
                        const std::vector<std::pair<qsizetype, FileItem>>& inserted)
{
    // Where the result's items come from, piece by piece from its index `at` on: the items of
    // `items` from `from` on, or one inserted item.
    struct Piece {
        qsizetype at;
        qsizetype from;
        const FileItem* insertedItem;
    };
    std::vector<Piece> pieces;
    qsizetype at = 0;
    qsizetype from = 0;
    auto nextRemoved = removed.cbegin();
    auto nextInserted = inserted.cbegin();
    while (from < items.size() || nextInserted != inserted.cend()) {
        if (nextInserted != inserted.cend() && nextInserted->first == from) {
            pieces.push_back({at++, -1, &nextInserted->second});
            ++nextInserted;
        } else if (nextRemoved != removed.cend() && *nextRemoved == from) {
            ++nextRemoved;
            ++from;
        } else {
            qsizetype to = items.size();
            if (nextRemoved != removed.cend())
                to = std::min(to, *nextRemoved);
            if (nextInserted != inserted.cend())
                to = std::min(to, nextInserted->first);
            pieces.push_back({at, from, nullptr});
            at += to - from;
            from = to;
        }
    }

    return made(size_t(at), [&](size_t begin, size_t end, FileItem* out) {
        auto piece = std::upper_bound(pieces.cbegin(), pieces.cend(), qsizetype(begin),
                                      [](qsizetype index, const Piece& p) { return index < p.at; }) - 1;
        for (size_t index = begin; index < end; ++index) {
            if (piece + 1 != pieces.cend() && (piece + 1)->at == qsizetype(index))
                ++piece;
            const FileItem& source =
                piece->insertedItem ? *piece->insertedItem : items.at(piece->from + qsizetype(index) - piece->at);
            new (out + index) FileItem(source);
        }
    });
}

} // namespace ItemLists
