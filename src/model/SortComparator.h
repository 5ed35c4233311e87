#pragma once

#include "FileItem.h"

#include <QList>

// One comparator of a window's sort order: a field of FileItem and a direction. Names and
// kinds compare with the localized standard comparison (case-insensitive, digits as numbers).
struct SortComparator {
    enum class Field { name, modified, kind, size };

    Field field = Field::name;
    bool ascending = true;

    bool operator==(const SortComparator& other) const = default;
};

using SortOrder = QList<SortComparator>;
