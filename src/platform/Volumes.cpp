#include "Volumes.h"

#include "Paths.h"

#include <QMutex>
#include <QStorageInfo>

namespace Volumes {

namespace {
QMutex g_seamMutex;
std::optional<QStringList> g_forTesting;
std::optional<CapacityReader> g_capacityForTesting;

bool isUserVisible(const QStorageInfo& volume, const QString& userMediaRoot)
{
    const QString root = Paths::canonical(volume.rootPath());
    if (root == QLatin1String("/"))
        return true;
    if (!volume.device().startsWith("/dev/"))
        return false;
    const auto strictlyInside = [&root](const QString& folder) {
        return root != folder && Paths::isSameOrInside(root, folder);
    };
    return strictlyInside(QStringLiteral("/media")) || strictlyInside(userMediaRoot)
        || strictlyInside(QStringLiteral("/mnt"));
}
} // namespace

QStringList mounted()
{
    {
        QMutexLocker lock(&g_seamMutex);
        if (g_forTesting)
            return *g_forTesting;
    }
    const QString userMediaRoot = QStringLiteral("/run/media/") + qEnvironmentVariable("USER");
    QStringList result{QStringLiteral("/")};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !isUserVisible(volume, userMediaRoot))
            continue;
        const QString root = Paths::canonical(volume.rootPath());
        if (!result.contains(root))
            result.append(root);
    }
    return result;
}

void setMountedForTesting(std::optional<QStringList> mountPoints)
{
    QMutexLocker lock(&g_seamMutex);
    g_forTesting = std::move(mountPoints);
}

Capacity capacity(const QString& mountPoint)
{
    std::optional<CapacityReader> reader;
    {
        QMutexLocker lock(&g_seamMutex);
        reader = g_capacityForTesting;
    }
    if (reader)
        return (*reader)(mountPoint);
    const QStorageInfo volume(mountPoint);
    if (!volume.isValid() || !volume.isReady())
        return {};
    return {volume.bytesTotal(), volume.bytesAvailable(), volume.bytesFree()};
}

void setCapacityForTesting(std::optional<CapacityReader> reader)
{
    QMutexLocker lock(&g_seamMutex);
    g_capacityForTesting = std::move(reader);
}

} // namespace Volumes
