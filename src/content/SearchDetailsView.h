#pragma once

#include "ItemTable.h"

// The details table of a search result: name, the folder each result lies in, modification
// date and size. It neither drags nor takes drops; its menu for a single result ends with the
// entry that opens the result's folder with the result selected.
class SearchDetailsView : public ItemTable {
    Q_OBJECT
public:
    explicit SearchDetailsView(TarrowState* state, QWidget* parent = nullptr);

protected:
    void addMenuEntries(QMenu& menu, const QSet<QString>& ids) override;
};
