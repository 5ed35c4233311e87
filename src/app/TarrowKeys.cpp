/*
 * Decides, for each key press, whether it is a browser command for the active browser window's
 * state; if so it acts on it and swallows the key, and otherwise it lets the key through. The
 * state is TarrowWindows' active one, while the text-field check looks at the focus widget of the
 * window the key is going to. Returning false leaves the key to its normal delivery.
 */
#include "TarrowKeys.h"

#include "TarrowWindows.h"
#include "inspect/TarrowQuickLook.h"
#include "model/TarrowState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace TarrowKeys {

namespace {

QWidget* focusWidgetOf(QWindow* window)
{
    // Finds the top-level widget behind the QWindow; null when none matches.
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (top->windowHandle() == window)
            return top->focusWidget();
    }
    return nullptr;
}

// The search box, the address field and the name editor take their keys themselves.
bool isTextField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

bool handle(const QKeyEvent& event, QWindow* window)
{
    TarrowState* state = TarrowWindows::shared().active();
    // Without an active state, a target window, or with a text field focused, the key goes on as
    // usual.
    if (!state || !window || isTextField(focusWidgetOf(window)))
        return false;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (alt) {
            state->showProperties({});
            return true;
        }
        // Plain Return with nothing selected is left to the view.
        if (state->selection().isEmpty())
            return false;
        state->open(state->selection());
        return true;
    case Qt::Key_Space:
        // Ctrl+Space passes through untouched.
        if (ctrl)
            return false;
        // Swallowed during a rename whose editor lost the focus: the space is no command then.
        if (!state->renaming())
            TarrowQuickLook::shared().toggle(state);
        // Space is swallowed whether or not the preview toggled.
        return true;
    case Qt::Key_Backspace:
        // Shift goes to deleteSelection just as it does for Delete.
        if (ctrl)
            state->deleteSelection(shift);
        else
            state->goBack();
        return true;
    case Qt::Key_Delete:
        state->deleteSelection(shift);
        return true;
    case Qt::Key_F2:
        state->startRename();
        return true;
    case Qt::Key_Up:
        // A plain Up arrow stays with the view, to move in its list.
        if (!ctrl)
            return false;
        state->goUp();
        return true;
    default:
        return false;
    }
}

} // namespace TarrowKeys
