#pragma once

#include "CellGridView.h"

// The list mode: one-line cells flowing down columns, as many rows as the height allows,
// scrolling sideways.
class ListView : public CellGridView {
    Q_OBJECT
public:
    ListView(TarrowState* state, int rowHeight, QWidget* parent = nullptr);

    // Rows per column for a view `height` high: the 10-pixel padding above and below taken
    // off, rows of `rowHeight` with 2 pixels between them, at least one.
    static int rows(int height, int rowHeight);

protected:
    void layoutGrid() override;

private:
    int m_rowHeight = 0;
};
