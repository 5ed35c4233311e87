#pragma once

#include <QDateTime>

#include <functional>
#include <optional>

// The user's input as a name click reads it when it is handled: the modifier keys held, the
// mouse buttons down, the double-click interval and the time, from the application. (The click
// count comes with the click from the view that took it: Qt reports the second click of a
// double click as a plain press.)
namespace InputState {

struct Source {
    std::function<Qt::KeyboardModifiers()> modifiers;
    std::function<Qt::MouseButtons()> pressedButtons;
    std::function<int()> doubleClickIntervalMs;
    std::function<QDateTime()> now;
};

Qt::KeyboardModifiers modifiers();
Qt::MouseButtons pressedButtons();
int doubleClickIntervalMs();
QDateTime now();

// Replaces every reading at once; nullopt restores the application's own.
void setSourceForTesting(std::optional<Source> source);

} // namespace InputState
