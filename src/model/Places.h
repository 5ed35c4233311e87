#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Where the user's folders are, how a folder is named on screen, and the pinned folders of
// the home page and the sidebar ("Tarrow.quickAccess"). Paths are canonical (see Paths).
// Main thread only. Except home(), everything is computed anew at each call: folders come and
// go, and another window may have changed the pinned list.
namespace Places {

// The user's home folder, taken once.
const QString& home();
// The first entry of ~/Library/CloudStorage whose name begins with "OneDrive".
std::optional<QString> oneDrive();
// ~/Library/Mobile Documents/com~apple~CloudDocs, when something exists there.
std::optional<QString> iCloud();

// The name shown for a folder everywhere (window titles, crumbs, cards, sidebar, panels);
// never empty.
QString displayName(const QString& path);
// A path the system handed over, rewritten to the path the user knows.
QString friendly(const QString& path);
// The label of the volume mounted at `path`; its last path component when it has none (or
// nothing is mounted there). Never touches the volume itself, so a dead mount cannot block it.
QString volumeName(const QString& path);

// The standard user folders that exist: desktop, downloads, documents, pictures, music, movies.
QStringList standard();

// The pinned folders that exist, in display order. Until the list is first changed it is the
// standard folders followed by the older "Tarrow.pins" list.
QStringList quickAccess();
// Unpins the folder when it is pinned, else pins it at the end.
void togglePin(const QString& path);
// Pins the given folders (files and missing paths are refused) at `index`, counted in the
// list without them: none or beyond the end means the end, below 1 the front.
void pin(const QStringList& paths, std::optional<int> index = std::nullopt);
// Moves a pinned folder before another one, or to the end when `before` is not pinned.
void moveQuick(const QString& path, const QString& before);
// The standard move of an ordered list: the entries at `fromOffsets` keep their order and land
// before the entry that stood at `toOffset`; the list's length means the end.
void moveQuick(const QSet<int>& fromOffsets, int toOffset);

// --- custom icons (PlacesIcons.cpp) --------------------------------------------------------
// Lets the user pick a picture as the item's icon; the failure text to show, none otherwise
// (also when the user chose nothing).
[[nodiscard]] std::optional<QString> changeIcon(const QString& path);
// Gives the item back the icon of its type.
void restoreIcon(const QString& path);

} // namespace Places
