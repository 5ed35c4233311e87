#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Where the user's folders are, how a folder is named on screen, and the pinned folders of
// the home page and the sidebar ("Tarrow.quickAccess"). Paths are canonical (see Paths).
namespace Places {

const QString& home();
std::optional<QString> oneDrive();
std::optional<QString> iCloud();

// The name shown for a folder everywhere; never empty.
QString displayName(const QString& path);
QString friendly(const QString& path);
QString volumeName(const QString& path);

// The standard user folders that exist: desktop, downloads, documents, pictures, music, movies.
QStringList standard();

// The pinned folders that exist, in display order.
QStringList quickAccess();
void togglePin(const QString& path);
// `index` counts in the list without the given folders; none or beyond the end means the end.
void pin(const QStringList& paths, std::optional<int> index = std::nullopt);
void moveQuick(const QString& path, const QString& before);
void moveQuick(const QSet<int>& fromOffsets, int toOffset);

} // namespace Places
