#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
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

// Every mount point of a /proc/self/mountinfo table, canonical, in the table's order.
QStringList mountPoints(const QByteArray& mountInfo);

// The file-system label of the device mounted at `mountPoint`; empty when it has none.
QString label(const QString& mountPoint);

// Replaces what mounted() returns; nullopt restores the system's own list.
void setMountedForTesting(std::optional<QStringList> mountPoints);

// A volume's capacities in bytes; -1 where the system gives none.
struct Capacity {
    qint64 total = -1;
    qint64 available = -1; // what the user may still write
    qint64 free = -1;      // every free block, reserved ones included
};

// The capacities of the volume holding `mountPoint`. Blocks while the file system answers,
// which a hung network mount never does: call it off the main thread.
Capacity capacity(const QString& mountPoint);

// What reads a volume's capacities in capacity()'s place; one that never returns stands for a
// hung mount.
using CapacityReader = std::function<Capacity(const QString& mountPoint)>;

} // namespace Volumes
