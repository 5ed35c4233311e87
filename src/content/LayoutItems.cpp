/*
 * Empties a layout one item at a time, hiding each widget right away and leaving its deletion to
 * the event loop.
 */
#include "LayoutItems.h"

#include <QLayout>
#include <QWidget>

namespace LayoutItems {

void discard(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace LayoutItems
