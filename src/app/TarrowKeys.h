#pragma once

class QKeyEvent;
class QWindow;

// The keyboard commands of the browser windows, seen before the focused view gets the key:
// Return and keypad Enter open the selection (with Alt: its properties), Backspace goes back,
// Ctrl+Backspace and Delete trash the selection (with Shift: delete it for good, after the
// confirmation), F2 renames, Ctrl+Up goes to the enclosing folder, Space toggles the preview
// panel. They act on the active browser window, also while another window of the program is
// key, but never while a text field of the key window has the focus.
namespace TarrowKeys {

// A key press about to be delivered to `window`; true swallows it.
bool handle(const QKeyEvent& event, QWindow* window);

} // namespace TarrowKeys
