#pragma once

#include <QDateTime>

#include <functional>
#include <optional>

// The user's input as a name click reads it when it is handled: the click count of the
// current click, the modifier keys held, the mouse buttons down, the double-click interval
// and the time. The click count comes from the view that took the click (Qt reports the
// second click of a double click as a plain press); the rest from the application.
namespace InputState {

struct Source {
    std::function<int()> clickCount;
    std::function<Qt::KeyboardModifiers()> modifiers;
    std::function<Qt::MouseButtons()> pressedButtons;
    std::function<int()> doubleClickIntervalMs;
    std::function<QDateTime()> now;
};

// The views set the click counter of the click being handled; none counts as a single click.
void setClickCounter(std::function<int()> counter);

int clickCount();
Qt::KeyboardModifiers modifiers();
Qt::MouseButtons pressedButtons();
int doubleClickIntervalMs();
QDateTime now();

// Replaces every reading at once; nullopt restores the application's own.
void setSourceForTesting(std::optional<Source> source);

} // namespace InputState
