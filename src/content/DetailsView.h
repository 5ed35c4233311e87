#pragma once

#include "ItemTable.h"

// The details table of a folder: name, modification date, kind and size. Rows drag out as
// file URLs and files dropped on it go to the shown folder.
class DetailsView : public ItemTable {
    Q_OBJECT
public:
    explicit DetailsView(TarrowState* state, QWidget* parent = nullptr);
};
