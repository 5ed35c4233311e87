#include "TarrowMouse.h"

#include "BrowserWindow.h"
#include "TarrowWindows.h"
#include "model/TarrowState.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTableView>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace TarrowMouse {

namespace {

// The details tables have four columns or more, the name first.
constexpr int kDetailsColumns = 4;
constexpr double kNotchesPerStep = 3.0;
// Precise scrolling counts a tenth of a notch per pixel: 30 pixels make a step.
constexpr double kNotchesPerPixel = 0.1;
constexpr double kAngleUnitsPerNotch = 120.0;

double g_zoomDelta = 0;

// The latest left press, to count clicks: the toolkit hands the second press of a double
// click over as a plain press.
struct LastPress {
    QPointer<QWindow> window;
    quint64 timestamp = 0;
    QPointF position;
    int count = 0;
};
LastPress g_lastPress;

int countClick(const QMouseEvent& event, QWindow* window)
{
    const bool again = g_lastPress.window == window && g_lastPress.count > 0
        && event.timestamp() - g_lastPress.timestamp <= quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval())
        && (event.globalPosition() - g_lastPress.position).manhattanLength() < QGuiApplication::styleHints()->startDragDistance();
    g_lastPress = {window, event.timestamp(), event.globalPosition(), again ? g_lastPress.count + 1 : 1};
    return g_lastPress.count;
}

// The details table whose rows lie under `widget`; none for its header and scroll bars.
QTableView* tableOfRowsAt(QWidget* widget)
{
    for (QWidget* ancestor = widget; ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* table = qobject_cast<QTableView*>(ancestor)) {
            QWidget* rows = table->viewport();
            return widget == rows || rows->isAncestorOf(widget) ? table : nullptr;
        }
    }
    return nullptr;
}

} // namespace

void handle(const QMouseEvent& event, QWindow* window)
{
    const int clickCount = countClick(event, window);
    TarrowState* state = TarrowWindows::shared().active();
    if (!state || state->viewMode() != ViewMode::details || state->renaming())
        return;
    BrowserWindow* key = TarrowWindows::shared().keyWindow();
    if (!key || key->window()->windowHandle() != window)
        return;
    QWidget* top = key->window();
    const QPoint position = event.position().toPoint();
    QTableView* table = tableOfRowsAt(top->childAt(position));
    if (!table || !table->model() || table->model()->columnCount() < kDetailsColumns)
        return;
    const QPoint inRows = table->viewport()->mapFrom(top, position);
    const int row = table->rowAt(inRows.y());
    const VisibleList& items = state->visibleItems();
    if (row < 0 || row >= items.size() || table->columnAt(inRows.x()) != 0)
        return;
    state->nameClicked(items.at(row), clickCount);
}

bool zoom(const QWheelEvent& event)
{
    TarrowState* state = (event.modifiers() & Qt::ControlModifier) ? TarrowWindows::shared().active() : nullptr;
    if (!state || !(state->place().isFolder() || state->place().isSearch())) {
        g_zoomDelta = 0;
        return false;
    }
    g_zoomDelta += event.pixelDelta().isNull() ? event.angleDelta().y() / kAngleUnitsPerNotch
                                               : event.pixelDelta().y() * kNotchesPerPixel;
    if (std::abs(g_zoomDelta) >= kNotchesPerStep) {
        state->zoom(g_zoomDelta > 0);
        g_zoomDelta = 0;
    }
    // Ctrl-scrolling never scrolls the content, also between steps.
    return true;
}

} // namespace TarrowMouse
