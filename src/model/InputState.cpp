#include "InputState.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace InputState {

namespace {

std::function<int()>& clickCounter()
{
    static std::function<int()> counter;
    return counter;
}

std::optional<Source>& testSource()
{
    static std::optional<Source> source;
    return source;
}

} // namespace

void setClickCounter(std::function<int()> counter)
{
    clickCounter() = std::move(counter);
}

int clickCount()
{
    if (testSource())
        return testSource()->clickCount();
    return clickCounter() ? clickCounter()() : 1;
}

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

QDateTime now()
{
    return testSource() ? testSource()->now() : QDateTime::currentDateTime();
}

void setSourceForTesting(std::optional<Source> source)
{
    testSource() = std::move(source);
}

} // namespace InputState
