#pragma once

#include "FileItem.h"
#include "platform/HugePages.h"
#include "platform/ParallelRuns.h"

#include <QList>
#include <QSet>
#include <QString>

#include <utility>
#include <vector>

// Lists of a large folder's items: made on a few threads, and changed by a few entries from
// the lists shown without hashing or sorting every item. Safe on any thread.
namespace ItemLists {

// A run of items is worth a thread of its own from this many items on.
inline constexpr size_t kItemsPerRun = 8192;
inline constexpr size_t kMaxRuns = 8;

// A list of `count` items, made by `makeRun(begin, end, out)` constructing the items at
// [begin, end) of `out` in place, for a few runs at once. Each thread makes its part of the list
// rather than one thread making it empty first: the first write to each page of a large list
// costs a page fault, and such faults on one thread were most of the time of a copy.
template <typename MakeRun>
QList<FileItem> made(size_t count, const MakeRun& makeRun)
{
    if (count == 0)
        return {};
    QArrayDataPointer<FileItem> result(QTypedArrayData<FileItem>::allocate(qsizetype(count)));
    FileItem* out = result.data();
    HugePages::prefer(out, count * sizeof(FileItem));
    ParallelRuns::run(count, ParallelRuns::runsFor(count, kItemsPerRun, kMaxRuns),
                      [&](size_t, size_t begin, size_t end) { makeRun(begin, end, out); });
    result.size = qsizetype(count);
    return QList<FileItem>(std::move(result));
}

// The indexes of the items whose ids are among `ids`, in ascending order.
std::vector<qsizetype> indexesOf(const QList<FileItem>& items, const QSet<QString>& ids);

// `items` without the items at `removed` (ascending indexes) and with every item of `inserted`
// placed before the item at its index (the size of `items`: at the end). `inserted` is
// ascending by index; items of one index keep their order.
QList<FileItem> spliced(const QList<FileItem>& items, const std::vector<qsizetype>& removed,
                        const std::vector<std::pair<qsizetype, FileItem>>& inserted);

} // namespace ItemLists
