#pragma once

#include <QByteArray>

class QWindow;

// Bringing a window to the front because another process asked for it. Window managers refuse
// focus to a program the user is not working with unless the request carries proof of a recent
// user action: the launcher's startup id (X11) or activation token (Wayland). The process that
// hands a request on passes its own proof along; without one (a start from a terminal), on X11
// the X server's time at that start stands in for it.
namespace WindowActivation {

// In the process that hands a request on: its proof of the user's action, or empty.
QByteArray launchToken();

// In the process that shows `window`: raises and activates it with the proof `token` (empty:
// a plain request the window manager may refuse), and ends the launcher's busy feedback.
void activate(QWindow* window, const QByteArray& token);

// The X server time a startup id carries after its "_TIME", if any.
unsigned long timestampOf(const QByteArray& startupId);

} // namespace WindowActivation
