/*
 * Draws the cells of a details table. initStyleOption drops the focus frame, dims every column but
 * the name, and elides the location in the middle. paint falls back to the base delegate for any
 * other column, or when m_name is unset. For the name cell it has the style draw only the row
 * background, then paints the decoration icon and the item's ItemName itself, inside the same rect
 * nameRect returns.
 */
#include "DetailsCell.h"

#include "ItemName.h"
#include "VisibleItemsModel.h"
#include "look/PlatformColours.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

namespace {
constexpr int kIconSize = 18;
constexpr int kIconSpacing = 8;
constexpr int kCellMargin = 4;
} // namespace

QRect DetailsCell::nameRect(const QStyleOptionViewItem& option) const
{
    // Worked example: a cell spanning x 0..199 is trimmed to 4..195, and the name starts at x 30
    // (4 + 18 icon + 8 spacing).
    const QRect cell = option.rect.adjusted(kCellMargin, 0, -kCellMargin, 0);
    return cell.adjusted(kIconSize + kIconSpacing, 0, 0, 0);
}

void DetailsCell::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The style's focus frame round the current cell reads as the name editor; the selection
    // alone shows where the keys stand.
    option->state &= ~QStyle::State_HasFocus;
    const VisibleItemsModel::Column column = m_model->column(index.column());
    // Every text cell but the name is dimmed, in the secondary colour of the window's other
    // secondary texts, which reads on both row colours.
    if (column != VisibleItemsModel::Column::name)
        option->palette.setColor(QPalette::Text, PlatformColours::secondary(option->palette));
    if (column == VisibleItemsModel::Column::location)
        option->textElideMode = Qt::ElideMiddle;
}

void DetailsCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Cells other than the name, and every cell while no ItemName is attached, keep the style's
    // own text drawing.
    if (m_model->column(index.column()) != VisibleItemsModel::Column::name || !m_name) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Text and icon are cleared so the style paints only the background and the selection; the
    // icon and the name are drawn by hand below.
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const FileItem& item = m_model->item(index.row());
    const QRect cell = option.rect.adjusted(kCellMargin, 0, -kCellMargin, 0);
    // Worked example: in a 24-pixel row the icon is centred, so its top sits (24 - 18) / 2 = 3
    // pixels below the cell's.
    const QRect iconRect(cell.left(), cell.top() + (cell.height() - kIconSize) / 2, kIconSize, kIconSize);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter, iconRect, Qt::AlignCenter);
    const bool selected = option.state & QStyle::State_Selected;
    // The name colour follows the selection and whether the window is active, as the style's own
    // text would.
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor color = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // While the name is being edited in this cell, the editor shows the name and nothing is drawn
    // under it.
    if (!m_name->isEditing(index))
        m_name->paint(painter, nameRect(option), item, option.font, color);
}
