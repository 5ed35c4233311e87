#pragma once

#include <QString>

// The name rules of the file services, apart from them: the copy engine and the extraction's
// lift need them from their workers, and must not depend on the services that use those.
namespace FileOps {

// `folder` + `name` when nothing occupies it, else the first free "base (n).ext", n = 2, 3, ...
// A dangling link occupies its name. Blocks: never on the main thread (it reads the disk).
QString uniqueURL(const QString& name, const QString& folder);

// Whether a typed name can be an item's name: not blank, no "/" or ":", not "." or "..".
bool validName(const QString& name);

} // namespace FileOps
