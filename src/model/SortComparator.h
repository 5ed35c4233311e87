#pragma once

#include "FileItem.h"

#include <QList>

// One comparator of a window's sort order: a field of FileItem, how its texts compare and a
// direction. Names and kinds compare with the localized standard comparison (case-insensitive,
// digits as numbers) unless `comparison` says plain; the search table's location column sorts
// names in plain order (case-sensitive code-unit order), a comparator of its own.
struct SortComparator {
    enum class Field { name, modified, kind, size };
    enum class Comparison { localizedStandard, plain };

    Field field = Field::name;
    bool ascending = true;
    Comparison comparison = Comparison::localizedStandard;

    bool operator==(const SortComparator& other) const = default;
};

using SortOrder = QList<SortComparator>;
