#include "PickerMenuStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {

// A choice with a symbol, which gets a symbol column of its own after the check column.
bool symbolChoice(const QStyleOption* option)
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    return item && item->menuItemType == QStyleOptionMenuItem::Normal
        && item->checkType != QStyleOptionMenuItem::NotCheckable && !item->icon.isNull();
}

// As wide as the menu keeps for a symbol, which the style's check column is at least.
int symbolColumn(const QStyleOption* option)
{
    return qstyleoption_cast<const QStyleOptionMenuItem*>(option)->maxIconWidth;
}

} // namespace

PickerMenuStyle::PickerMenuStyle()
    : QProxyStyle(QApplication::style()->name())
{
}

void PickerMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    if (element != CE_MenuItem || !symbolChoice(option)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto& item = *qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const int shift = symbolColumn(option);

    // The row and its check column, drawn as for a choice without a symbol.
    QStyleOptionMenuItem mark = item;
    mark.icon = QIcon();
    mark.text.clear();
    QProxyStyle::drawControl(element, &mark, painter, widget);

    // The symbol and the title one column on, as an item that is no choice, so the symbol
    // stands unframed. That row's own edge would cut through the first one's highlight: it is
    // left out, the rest of it falls on the same pixels.
    QStyleOptionMenuItem content = item;
    content.checkType = QStyleOptionMenuItem::NotCheckable;
    content.checked = false;
    content.rect = visualRect(item.direction, item.rect, item.rect.adjusted(shift, 0, 0, 0));
    painter->save();
    painter->setClipRect(visualRect(item.direction, item.rect, item.rect.adjusted(shift + 1, 0, 0, 0)),
                         Qt::IntersectClip);
    QProxyStyle::drawControl(element, &content, painter, widget);
    painter->restore();
}

QSize PickerMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                        const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem && symbolChoice(option))
        result.rwidth() += symbolColumn(option);
    return result;
}
