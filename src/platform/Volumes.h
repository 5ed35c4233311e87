#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The mounted volumes a user sees as drives: "/" and the device-backed mounts under /media,
// /run/media/$USER and /mnt. Pseudo and in-memory file systems never count. The one rule
// behind Up, the breadcrumb, the sidebar and the page of this computer.
//
// Everything here reads the kernel's mount table and /dev only, never the mounted file systems
// themselves: a dead network mount would block a statfs() for minutes, and the sidebar asks at
// every redraw.
namespace Volumes {

// Mount points, canonical paths, "/" first.
QStringList mounted();

// The rule applied to the text of a /proc/self/mountinfo table.
QStringList userVisible(const QByteArray& mountInfo, const QString& userMediaRoot);

// The file-system label of the device mounted at `mountPoint`; empty when it has none.
QString label(const QString& mountPoint);

// Replaces what mounted() returns; nullopt restores the system's own list.
void setMountedForTesting(std::optional<QStringList> mountPoints);

} // namespace Volumes
