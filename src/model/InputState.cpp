/*
 * Answers each input reading from the application. Once setSourceForTesting has stored a Source,
 * each reading calls that Source's function instead, and nullopt puts the application's readings
 * back.
 */
#include "InputState.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace InputState {

namespace {

std::optional<Source>& testSource()
{
    // A function-local static, so every reading shares the one stored source.
    static std::optional<Source> source;
    return source;
}

} // namespace

Qt::KeyboardModifiers modifiers()
{
    return testSource() ? testSource()->modifiers() : QGuiApplication::keyboardModifiers();
}

Qt::MouseButtons pressedButtons()
{
    return testSource() ? testSource()->pressedButtons() : QGuiApplication::mouseButtons();
}

int doubleClickIntervalMs()
{
    return testSource() ? testSource()->doubleClickIntervalMs() : QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void setSourceForTesting(std::optional<Source> source)
{
    testSource() = std::move(source);
}

} // namespace InputState
