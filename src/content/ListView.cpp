#include "ListView.h"

#include "ItemName.h"
#include "ListCell.h"

namespace {
constexpr int padding = 10;
constexpr int rowSpacing = 2;
constexpr int columnSpacing = 18;
constexpr qreal nameFontSize = 12.5;
} // namespace

ListView::ListView(TarrowState* state, int rowHeight, QWidget* parent)
    : CellGridView(state, Flow::downColumns, parent), m_rowHeight(rowHeight)
{
    setCells(new ListCell(itemsModel(), this),
             new ItemName(state, this, itemsModel(), ItemName::Style{nameFontSize, false, 1, false}));
    layoutGrid();
}

int ListView::rows(int height, int rowHeight)
{
    return std::max(1, (height - 2 * padding) / (rowHeight + rowSpacing));
}

void ListView::layoutGrid()
{
    const QSize cell(ListCell::size.width(), m_rowHeight);
    setGrid(cell, cell, padding, QSize(columnSpacing, rowSpacing), rows(viewport()->height(), m_rowHeight));
}
