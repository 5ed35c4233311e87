#pragma once

#include <QString>

#include <functional>
#include <optional>

// Asks the desktop's own file manager to show a folder: over D-Bus
// (org.freedesktop.FileManager1.ShowFolders), else through the toolkit's URL opener. Never
// waits and reports nothing: the caller has nothing to show for a failure. Main thread.
namespace DesktopFileManager {

void showFolder(const QString& path);

// Replaces the request: every call hands its folder to `shower` instead; nullopt restores
// the real request.
using Shower = std::function<void(const QString& folder)>;
void setShowerForTesting(std::optional<Shower> shower);

} // namespace DesktopFileManager
