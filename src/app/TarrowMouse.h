#pragma once

class QMouseEvent;
class QWheelEvent;
class QWindow;

// The slow second click on a name in the details table, which may start a rename, and zooming
// through the view modes with Ctrl and the wheel.
namespace TarrowMouse {

// A left press about to be delivered to `window`. A press on the name of a row of the key
// browser window's details table goes to the model as a name click, with its click count. The
// press is always delivered.
void handle(const QMouseEvent& event, QWindow* window);

// A wheel turn; true swallows it. With Ctrl, in a folder or a search, the turns add up and
// every three notches (or thirty pixels of precise scrolling) change the active window's view
// mode by one step; any other scroll starts the count again.
bool zoom(const QWheelEvent& event);

} // namespace TarrowMouse
