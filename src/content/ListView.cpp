/*
 * Sets up the list mode on the shared cell grid. Cells flow down columns, each as wide as a list
 * cell and as high as the row height given, and the number of rows per column follows the
 * viewport's height.
 */
#include "ListView.h"

#include "ItemName.h"
#include "ListCell.h"

namespace {
constexpr int kPadding = 10;
constexpr int kRowSpacing = 2;
constexpr int kColumnSpacing = 18;
constexpr qreal kNameFontSize = 12.5;
} // namespace

ListView::ListView(TarrowState* state, int rowHeight, QWidget* parent)
    : CellGridView(state, Flow::downColumns, parent), m_rowHeight(rowHeight)
{
    setCells(new ListCell(itemsModel(), this),
             new ItemName(state, this, itemsModel(), ItemName::Style{kNameFontSize, false, 1, false}));
    layoutGrid();
}

int ListView::rows(int height, int rowHeight)
{
    // For example, a height of 300 with 24-pixel rows gives (300 - 20) / 26 = 10 rows; a viewport
    // too short for one row still gets 1.
    return std::max(1, (height - 2 * kPadding) / (rowHeight + kRowSpacing));
}

void ListView::layoutGrid()
{
    const QSize cell(ListCell::kSize.width(), m_rowHeight);
    setGrid(cell, cell, kPadding, QSize(kColumnSpacing, kRowSpacing), rows(viewport()->height(), m_rowHeight));
}
