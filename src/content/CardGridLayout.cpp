/*
 * Lays out items in equal-width columns whose count follows the width it is given. columnFloor
 * gives the narrowest a column may be: the larger of the minimum width and every item's own
 * minimum. arrange serves both heightForWidth, which only measures, and setGeometry, which also
 * places the items, so the height asked for and the height used always agree. Each row is as tall
 * as its tallest item's preferred height.
 */
#include "CardGridLayout.h"

#include <algorithm>

CardGridLayout::CardGridLayout(int minColumnWidth, int spacing, QWidget* parent)
    : QLayout(parent), m_minColumnWidth(minColumnWidth), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

CardGridLayout::~CardGridLayout()
{
    // The layout owns its items: takeAt(0) shrinks the list until it returns null, and each item
    // is deleted on the way.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

int CardGridLayout::columnsFor(int width, int minColumnWidth, int spacing)
{
    // Each column costs its width plus one spacing, except the last, so one spacing is added to
    // the width first: width 500, minimum 150 and spacing 10 give 510 / 160 = 3 columns.
    return std::max(1, (width + spacing) / (minColumnWidth + spacing));
}

void CardGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* CardGridLayout::itemAt(int index) const
{
    // QList::value gives null past the end, which is how a walk over itemAt finds the last item.
    return m_items.value(index);
}

QLayoutItem* CardGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int CardGridLayout::count() const
{
    return static_cast<int>(m_items.size());
}

int CardGridLayout::columnFloor() const
{
    int floor = m_minColumnWidth;
    for (const QLayoutItem* item : m_items)
        floor = std::max(floor, item->minimumSize().width());
    return floor;
}

QSize CardGridLayout::sizeHint() const
{
    const int width = columnFloor();
    return {width, heightForWidth(width)};
}

QSize CardGridLayout::minimumSize() const
{
    // The real height follows the width (heightForWidth); a minimum of the one-column height
    // would make a scroll area scroll a grid that fits.
    int rowHeight = 0;
    for (const QLayoutItem* item : m_items)
        rowHeight = std::max(rowHeight, item->sizeHint().height());
    return {columnFloor(), rowHeight};
}

int CardGridLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void CardGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int CardGridLayout::arrange(const QRect& rect, bool apply) const
{
    if (m_items.isEmpty())
        return 0;
    const int floor = columnFloor();
    const int columns = columnsFor(rect.width(), floor, m_spacing);
    // The width left after the gaps is shared, but never below the floor, so a width narrower than
    // one column overflows instead of squeezing cards: 500 wide, floor 150, spacing 10 gives (500
    // - 20) / 3 = 160.
    const qreal columnWidth = std::max<qreal>(floor, (rect.width() - (columns - 1) * m_spacing) / qreal(columns));
    int y = rect.y();
    for (int first = 0; first < m_items.size(); first += columns) {
        const int last = std::min<int>(first + columns, m_items.size());
        int rowHeight = 0;
        for (int i = first; i < last; ++i)
            rowHeight = std::max(rowHeight, m_items.at(i)->sizeHint().height());
        if (apply) {
            for (int i = first; i < last; ++i) {
                const int column = i - first;
                // Both edges are rounded from the fractional position, so rounding error never
                // builds up along a row.
                const int x = rect.x() + qRound(column * (columnWidth + m_spacing));
                const int right = rect.x() + qRound(column * (columnWidth + m_spacing) + columnWidth);
                m_items.at(i)->setGeometry(QRect(x, y, right - x, rowHeight));
            }
        }
        y += rowHeight + m_spacing;
    }
    // The loop adds a spacing after every row, including the last, so one is taken back; the
    // result is a height measured from rect.y().
    return y - m_spacing - rect.y();
}
