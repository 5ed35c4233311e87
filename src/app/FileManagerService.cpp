/*
 * Exposes the FileManager1 interface on a D-Bus connection and turns its calls into delegate
 * requests. serve registers the object first, then queues for the well-known name, and undoes the
 * registration when the name request fails. Each slot converts URIs to local paths and defers its
 * work with a zero-delay timer. ShowFolders and ShowItems first alert the delegate, then raise the
 * window it returns, passing the caller's startup token.
 */
#include "FileManagerService.h"

#include "TarrowDelegate.h"
#include "TarrowWindows.h"
#include "platform/Paths.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QTimer>
#include <QUrl>

namespace {

const QString kServiceName = QStringLiteral("org.freedesktop.FileManager1");
const QString kObjectPath = QStringLiteral("/org/freedesktop/FileManager1");

// Keeps the callers' order and any duplicates; a URI that Paths::fromUrl maps to an empty string
// is dropped.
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
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon || !bus.registerObject(kObjectPath, this, QDBusConnection::ExportAllSlots))
        return false;
    // Another file manager may hold the name now and let it go later, when it quits or the user
    // makes this one the desktop's: the bus then hands it on to the first in its line.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = daemon->registerService(kServiceName, QDBusConnectionInterface::QueueService, QDBusConnectionInterface::AllowReplacement);
    // Only an error reply fails; a request that was queued behind another owner is still a valid
    // reply and counts as served.
    if (reply.isValid())
        return true;
    bus.unregisterObject(kObjectPath);
    return false;
}

void FileManagerService::ShowFolders(const QStringList& uris, const QString& startupId)
{
    m_delegate.awaitOpenRequest();
    QTimer::singleShot(0, this, [this, paths = localPaths(uris), token = startupId.toUtf8()] {
        if (BrowserWindow* shown = m_delegate.showFolders(paths))
            TarrowWindows::shared().bringToFront(shown, token);
    });
}

void FileManagerService::ShowItems(const QStringList& uris, const QString& startupId)
{
    m_delegate.awaitOpenRequest();
    QTimer::singleShot(0, this, [this, paths = localPaths(uris), token = startupId.toUtf8()] {
        if (BrowserWindow* shown = m_delegate.showItems(paths))
            TarrowWindows::shared().bringToFront(shown, token);
    });
}

void FileManagerService::ShowItemProperties(const QStringList& uris, const QString& startupId)
{
    Q_UNUSED(startupId)
    QStringList paths = localPaths(uris);
    if (paths.isEmpty())
        return;
    // Sorting means the same set of items makes the same properties request, whatever order the
    // caller sent them in.
    paths.sort();
    QTimer::singleShot(0, this, [this, paths] { m_delegate.showProperties(paths); });
}
