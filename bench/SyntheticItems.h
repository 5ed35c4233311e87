#pragma once

#include "model/FileItem.h"

#include <QList>

// Folder-like synthetic items: one folder in ten, names with words and numbers, sizes and
// dates spread out, so sorting and drawing see what a real folder gives them.
namespace SyntheticItems {

QList<FileItem> make(int count);

} // namespace SyntheticItems
