#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

// Opens files in applications through GIO, never through a shell: the default application
// of a file, or one chosen application given by its desktop entry (a desktop-file id such as
// "org.example.Viewer.desktop", or the absolute path of a .desktop file). Launch failures are
// not reported: the caller has nothing to show for them.
namespace Workspace {

void open(const QString& path);
void open(const QString& path, const QString& application);

struct Application {
    QString name;
    QIcon icon;
};

// The application that opens files of `mimeType` by default; none when there is none.
std::optional<Application> defaultApplication(const QString& mimeType);

// Replaces launching: every call records (path, application) instead, with an empty
// application for the default one. nullopt restores real launching.
using Launcher = std::function<void(const QString& path, const QString& application)>;
void setLauncherForTesting(std::optional<Launcher> launcher);

} // namespace Workspace
