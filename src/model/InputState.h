#pragma once

#include <Qt>

#include <functional>
#include <optional>

// The user's input as a name click reads it when it is handled: the modifier keys held, the
// mouse buttons down and the double-click interval, from the application. (The click count
// comes with the click from the view that took it: Qt reports the second click of a double
// click as a plain press; the time comes from the rename's own clock.)
namespace InputState {

struct Source {
    std::function<Qt::KeyboardModifiers()> modifiers;
    std::function<Qt::MouseButtons()> pressedButtons;
    std::function<int()> doubleClickIntervalMs;
};

Qt::KeyboardModifiers modifiers();
Qt::MouseButtons pressedButtons();
int doubleClickIntervalMs();

// Replaces every reading at once; nullopt restores the application's own.
void setSourceForTesting(std::optional<Source> source);

} // namespace InputState
