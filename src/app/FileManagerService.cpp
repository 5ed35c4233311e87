#include "FileManagerService.h"

#include "TarrowDelegate.h"
#include "TarrowWindows.h"
#include "inspect/PropertiesWindows.h"
#include "platform/Paths.h"

#include <QUrl>

namespace {

const QString kServiceName = QStringLiteral("org.freedesktop.FileManager1");
const QString kObjectPath = QStringLiteral("/org/freedesktop/FileManager1");

QStringList localPaths(const QStringList& uris)
{
    QStringList paths;
    for (const QString& uri : uris) {
        const QString path = Paths::fromUrl(QUrl(uri));
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

} // namespace

FileManagerService::FileManagerService(TarrowDelegate& delegate, QObject* parent) : QObject(parent), m_delegate(delegate) {}

bool FileManagerService::serve(QDBusConnection bus)
{
    if (!bus.isConnected() || !bus.registerObject(kObjectPath, this, QDBusConnection::ExportAllSlots))
        return false;
    if (bus.registerService(kServiceName))
        return true;
    bus.unregisterObject(kObjectPath);
    return false;
}

void FileManagerService::ShowFolders(const QStringList& uris, const QString& startupId)
{
    m_delegate.showFolders(localPaths(uris));
    TarrowWindows::shared().bringToFront(startupId.toUtf8());
}

void FileManagerService::ShowItems(const QStringList& uris, const QString& startupId)
{
    m_delegate.showItems(localPaths(uris));
    TarrowWindows::shared().bringToFront(startupId.toUtf8());
}

void FileManagerService::ShowItemProperties(const QStringList& uris, const QString& startupId)
{
    Q_UNUSED(startupId)
    QStringList paths = localPaths(uris);
    if (paths.isEmpty())
        return;
    paths.sort();
    PropertiesWindows::shared().show(paths);
}
