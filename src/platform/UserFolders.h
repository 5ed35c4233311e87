#pragma once

#include <QString>

#include <optional>

// The user's standard folders as the XDG user-dirs configuration names them (custom names and
// absolute paths included). xdg-user-dirs marks a folder the user turned off by pointing it at
// the home folder itself, so such a folder is absent.
namespace UserFolders {

enum class Kind { desktop, downloads, documents, pictures, music, movies };

// The folder's canonical path, whether or not it exists; none when it is turned off or unknown.
std::optional<QString> path(Kind kind);

} // namespace UserFolders
