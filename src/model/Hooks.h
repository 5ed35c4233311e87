#pragma once

#include "Place.h"

#include <QStringList>

#include <functional>
#include <optional>

class FileOperation;

// The few calls the model makes into the layers above it (window registry, properties
// windows, progress panels, widget style). The application fills them at start-up; tests
// fill them with recorders. An empty hook does nothing.
namespace Hooks {

// TarrowWindows.openWindow(at:select:)
inline std::function<void(const Place& place, std::optional<QString> select)> openWindow;
// PropertiesWindows: show the properties of these items.
inline std::function<void(const QStringList& paths)> showProperties;
// ProgressWindows.shared.show / close, called on the main thread.
inline std::function<void(FileOperation* operation)> showProgress;
inline std::function<void(FileOperation* operation)> closeProgress;
// Switches the application to the Fusion widget style; TarrowTheme::apply() calls it before it
// sets a light or dark palette (the style belongs to the widget layer).
inline std::function<void()> useFusionStyle;
// A modal file dialog with this title for one picture; the chosen file, none when cancelled.
inline std::function<std::optional<QString>(const QString& title)> chooseIconImage;

} // namespace Hooks
