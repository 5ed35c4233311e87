#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

#include <utility>

// The icon of every item any view shows, cached by the item's plain path, and the custom
// icons the user gave items: PNGs in the program's own icon folder, found through the map
// "Tarrow.customIcons" (key: the item's path with its parent folder's links resolved,
// value: the PNG's file name). Main thread only, but for keyOf.
namespace Icons {

// The custom icon when one is stored, else the theme's icon for the item's type. What the item
// is comes from the file system, read off the main thread (see PathProbe): while its volume
// does not answer, the icon goes by the name alone and is not kept.
QIcon icon(const QString& path);
// The same for a path whose kind the caller knows (a listed item, a pinned folder, a volume, a
// folder place): nothing asks the file system what it is.
QIcon icon(const QString& path, bool isFolder);
QIcon folderIcon(const QString& path);

// Stores `image`, redrawn at 512 x 512, as the custom icon of `path`. The new PNG is
// written before the old one is removed, so a failure loses nothing.
[[nodiscard]] bool keep(const QImage& image, const QString& path);

// Drops the custom icon of `path` and its PNG. Both keep() and discard() make the next
// icon() of that path look again.
void discard(const QString& path);

// Carries the custom icons of `from` and of everything below it over to `to`.
void moved(const QString& from, const QString& to);

// The key a custom icon of `path` is kept under: the path with its parent folder resolved, so
// that the item reached through a linked folder has the same one. Blocks: never on the main
// thread; a job that moves many items takes their keys with it and hands them to movedKeys.
QString keyOf(const QString& path);
// moved() for many items at once, each given by its keys before and after (keyOf): one write
// of the icons' map however many items moved.
void movedKeys(const QList<std::pair<QString, QString>>& moves);

// Where the PNGs live: the program's data folder + "/Icons".
QString folder();

// Makes the icon theme that scripts/setup installs the fallback of the platform's theme.
// Without a desktop session the platform names no theme and only the nearly empty hicolor
// theme is searched. Cheap after the first call.
void useInstalledTheme();

} // namespace Icons
