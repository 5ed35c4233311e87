#include "InputMonitors.h"

#include "TarrowKeys.h"
#include "TarrowMouse.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

bool InputMonitors::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::Wheel)
        return false;
    // An input event meets the filter first at its window, then again at each widget it is
    // handed to; only the first meeting counts.
    if (!watched->isWindowType())
        return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    auto* window = static_cast<QWindow*>(watched);
    switch (type) {
    case QEvent::KeyPress:
        return TarrowKeys::handle(static_cast<const QKeyEvent&>(*event), window);
    case QEvent::MouseButtonPress:
        if (static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton)
            TarrowMouse::handle(static_cast<const QMouseEvent&>(*event), window);
        return false;
    default:
        return TarrowMouse::zoom(static_cast<const QWheelEvent&>(*event));
    }
}
