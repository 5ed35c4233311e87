#pragma once

#include <QStringList>

#include <optional>

// The mounted volumes a user sees as drives: "/" and the device-backed mounts under /media,
// /run/media/$USER and /mnt. Pseudo and in-memory file systems never count. The one rule
// behind Up, the breadcrumb, the sidebar and the page of this computer.
namespace Volumes {

// Mount points, canonical paths, "/" first.
QStringList mounted();

// Replaces what mounted() returns; nullopt restores the system's own list.
void setMountedForTesting(std::optional<QStringList> mountPoints);

} // namespace Volumes
