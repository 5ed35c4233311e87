#pragma once

#include "Place.h"

#include <QStringList>

#include <functional>
#include <optional>

class FileOperation;

// The only calls the model makes into the layers above it, which it cannot know: the window
// registry, the properties windows, the progress panels, and two things that need widgets (the
// widget style, a file dialog). Each is filled once at start-up by TarrowApp; tests fill them
// with recorders. An empty hook does nothing. Everything between the views and the application
// goes through signals connected where the page is assembled, not through here.
namespace Hooks {

// TarrowWindows::openWindow: a folder of the window model in a new browser window.
inline std::function<void(const Place& place, std::optional<QString> select)> openWindow;
// PropertiesWindows::show: the properties of these items.
inline std::function<void(const QStringList& paths)> showProperties;
// ProgressWindows::show and close, on the main thread: a copy's panel.
inline std::function<void(FileOperation* operation)> showProgress;
inline std::function<void(FileOperation* operation)> closeProgress;
// QApplication::setStyle(Fusion), called by TarrowTheme::apply() before it sets a palette.
inline std::function<void()> useFusionStyle;
// A modal file dialog for one picture with this title; the chosen file, none when cancelled.
inline std::function<std::optional<QString>(const QString& title)> chooseIconImage;

} // namespace Hooks
