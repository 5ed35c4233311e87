#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Opens files in applications through GIO, never through a shell: the default application
// of a file, or one chosen application given by its desktop entry (a desktop-file id such as
// "org.example.Viewer.desktop", or the absolute path of a .desktop file). Launch failures are
// not reported: the caller has nothing to show for them. The opens return at once and launch
// in a job, since GIO reads the file to launch it; call them on the main thread.
namespace Workspace {

void open(const QString& path);
void open(const QString& path, const QString& application);
// One launch of `application` with all the files as its arguments.
void open(const QStringList& paths, const QString& application);

// An application that can open a file: the desktop-file id open() takes, the name the
// application gives itself and its icon (empty where only the id and name were asked for).
struct Application {
    QString id;
    QString name;
    QIcon icon;
    bool operator==(const Application& other) const { return id == other.id && name == other.name; }
};

// The application that opens files of `mimeType` by default; none when there is none.
std::optional<Application> defaultApplication(const QString& mimeType);

// The applications that can open `path`, in GIO's order (the default one first), by the type
// its name gives: nothing is read from the file, which may lie on a slow disk.
QList<Application> applicationsFor(const QString& path);

// The content type of a file judged by its name alone, so that nothing is read from the disk;
// folders are "inode/directory" whatever their name.
QString contentType(const QString& fileName, bool isFolder);
// The applications registered for every one of the content types, in the order of the first
// type's list; none for an empty list.
QList<Application> applicationsForAll(const QStringList& contentTypes);

// Replaces launching: every call records (path, application) instead, with an empty
// application for the default one. nullopt restores real launching.
using Launcher = std::function<void(const QString& path, const QString& application)>;
void setLauncherForTesting(std::optional<Launcher> launcher);

// Replaces the lookup of applicationsFor(); nullopt restores GIO's.
using ApplicationLister = std::function<QList<Application>(const QString& path)>;
void setApplicationsForTesting(std::optional<ApplicationLister> lister);

} // namespace Workspace
