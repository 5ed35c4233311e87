/*
 * Parses the kernel's mountinfo text into pairs of mount point and source device, then filters
 * them into the drives a user sees. mounted() reads the live table at each call, unless a test
 * list was set through a mutex-guarded seam. label() matches the device's canonical file against
 * udev's by-label links. capacity() is the one call that asks the mounted file system itself.
 */
#include "Volumes.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStorageInfo>

namespace Volumes {

namespace {
// Guards g_forTesting between setMountedForTesting and mounted().
QMutex g_seamMutex;
std::optional<QStringList> g_forTesting;

struct Mount {
    QString point;
    QByteArray device;
};

// The table escapes blanks, tabs, line feeds and backslashes of its fields as \ooo.
QByteArray unescaped(const QByteArray& field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The three octal digits must all lie inside the field, so i+3 must be a valid index:
        // "a\040b" becomes "a b". code < 256 keeps the value within a byte, and "\777" stays as
        // literal text.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code < 256) {
                bytes.append(char(code));
                // Skips the three digits; the loop's ++i then moves past the last one.
                i += 3;
                continue;
            }
        }
        bytes.append(field.at(i));
    }
    return bytes;
}

// udev writes the bytes of a label that a file name cannot hold, and blanks, as \xNN.
QByteArray hexUnescaped(const QByteArray& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Needs "\x" plus two hex digits inside the name: "My\x20Disk" becomes "My Disk". Two hex
        // digits never exceed 255, so no range check is needed.
        if (name.at(i) == '\\' && i + 3 < name.size() && name.at(i + 1) == 'x') {
            bool ok = false;
            const int code = name.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(char(code));
                i += 3;
                continue;
            }
        }
        bytes.append(name.at(i));
    }
    return bytes;
}

// One line: id, parent, major:minor, root, mount point, options, optional fields, "-",
// file-system type, source, super options.
QList<Mount> mounts(const QByteArray& mountInfo)
{
    QList<Mount> result;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // A line is skipped unless it has a mount point field at index 4, a "-" at index 5 or
        // later, and a source two past the "-". The empty piece after the final line feed fails
        // the size check.
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 5 || separator < 5 || separator + 2 >= fields.size())
            continue;
        // The mount point is unescaped, decoded and canonicalized for path comparisons; the source
        // stays raw bytes, for the "/dev/" prefix tests.
        result.append({Paths::canonical(Paths::decoded(unescaped(fields.at(4)))), unescaped(fields.at(separator + 2))});
    }
    return result;
}

QByteArray mountTable()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return QByteArray();
    return table.readAll();
}

bool strictlyInside(const QString& path, const QString& folder)
{
    return path != folder && Paths::isSameOrInside(path, folder);
}
} // namespace

QStringList userVisible(const QByteArray& mountInfo, const QString& userMediaRoot)
{
    // "/" always comes first; a mount of "/" in the table is then skipped as a duplicate.
    QStringList result{QStringLiteral("/")};
    for (const Mount& mount : mounts(mountInfo)) {
        // A point mounted twice keeps its first place. Sources not naming a /dev/ device are
        // dropped, which leaves out pseudo and in-memory file systems.
        if (mount.point.isEmpty() || result.contains(mount.point) || !mount.device.startsWith("/dev/"))
            continue;
        // Only points strictly inside a root count: /media itself is never listed, /media/usb is.
        if (strictlyInside(mount.point, QStringLiteral("/media")) || strictlyInside(mount.point, userMediaRoot)
            || strictlyInside(mount.point, QStringLiteral("/mnt")))
            result.append(mount.point);
    }
    return result;
}

QStringList mountPoints(const QByteArray& mountInfo)
{
    QStringList points;
    for (const Mount& mount : mounts(mountInfo))
        points.append(mount.point);
    return points;
}

QStringList mounted()
{
    {
        QMutexLocker lock(&g_seamMutex);
        if (g_forTesting)
            return *g_forTesting;
    }
    return userVisible(mountTable(), QStringLiteral("/run/media/") + qEnvironmentVariable("USER"));
}

QString label(const QString& mountPoint)
{
    QByteArray device;
    for (const Mount& mount : mounts(mountTable())) {
        // The last mount on a point is the one that shows.
        if (mount.point == mountPoint)
            device = mount.device;
    }
    // device stays empty when mountPoint is not in the table, so this also covers an unknown
    // point.
    if (!device.startsWith("/dev/"))
        return QString();
    // canonicalFilePath resolves a link such as a by-uuid path to the device node, and is empty
    // when the device file is missing.
    const QString deviceFile = QFileInfo(Paths::decoded(device)).canonicalFilePath();
    // udev names a link after each labelled device.
    const QDir labels(QStringLiteral("/dev/disk/by-label"));
    for (const QFileInfo& link : labels.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        // The emptiness check keeps a missing device from matching a link whose own canonical path
        // is empty.
        if (!deviceFile.isEmpty() && link.canonicalFilePath() == deviceFile) {
            // The link's name goes back to bytes, loses its \xNN escapes and is read as UTF-8.
            return QString::fromUtf8(hexUnescaped(Paths::encoded(link.fileName())));
        }
    }
    return QString();
}

void setMountedForTesting(std::optional<QStringList> mountPoints)
{
    QMutexLocker lock(&g_seamMutex);
    g_forTesting = std::move(mountPoints);
}

Capacity capacity(const QString& mountPoint)
{
    const QStorageInfo volume(mountPoint);
    // An invalid or unready volume returns the defaults, -1 for each figure.
    if (!volume.isValid() || !volume.isReady())
        return {};
    return {volume.bytesTotal(), volume.bytesAvailable(), volume.bytesFree()};
}

} // namespace Volumes
