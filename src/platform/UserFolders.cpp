/*
 * Maps each folder kind to a Qt standard location, asks Qt for its writable path and canonicalizes
 * it. An empty answer counts as no folder, and so does one equal to the canonical home folder.
 */
#include "UserFolders.h"

#include "Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace UserFolders {

namespace {
QStandardPaths::StandardLocation location(Kind kind)
{
    switch (kind) {
    case Kind::desktop: return QStandardPaths::DesktopLocation;
    case Kind::downloads: return QStandardPaths::DownloadLocation;
    case Kind::documents: return QStandardPaths::DocumentsLocation;
    case Kind::pictures: return QStandardPaths::PicturesLocation;
    case Kind::music: return QStandardPaths::MusicLocation;
    case Kind::movies: return QStandardPaths::MoviesLocation;
    }
    // Reached only for a value outside the enum, since the switch covers every Kind; such a value
    // falls back to the documents folder.
    return QStandardPaths::DocumentsLocation;
}
} // namespace

std::optional<QString> path(Kind kind)
{
    const QString folder = Paths::canonical(QStandardPaths::writableLocation(location(kind)));
    if (folder.isEmpty() || folder == Paths::canonical(QDir::homePath()))
        return std::nullopt;
    return folder;
}

} // namespace UserFolders
