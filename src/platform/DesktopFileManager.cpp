/*
 * Asks the session's file manager over D-Bus to show a folder. It falls back to the URL opener
 * when no session bus is connected or when the call comes back as an error. While a test hook is
 * set, it receives every path instead and nothing else runs. The call is sent asynchronously, and
 * its watcher deletes itself once the reply arrives.
 */
#include "DesktopFileManager.h"

#include "Paths.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>

namespace DesktopFileManager {

namespace {

std::optional<Shower> g_forTesting;

void openWithUrlOpener(const QString& path)
{
    QDesktopServices::openUrl(Paths::toUrl(path));
}

} // namespace

void showFolder(const QString& path)
{
    if (g_forTesting) {
        (*g_forTesting)(path);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openWithUrlOpener(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowFolders"));
    // ShowFolders takes a list of URIs and a startup id, which is left empty here.
    call << QStringList{QString::fromUtf8(Paths::toUrl(path).toEncoded())} << QString();
    // Asynchronous: a file manager that has to be started first must not freeze this window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The watcher is also the connection's context, so the handler goes away together with it.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path](QDBusPendingCallWatcher* finished) {
        if (finished->isError())
            openWithUrlOpener(path);
        finished->deleteLater();
    });
}

void setShowerForTesting(std::optional<Shower> shower)
{
    g_forTesting = std::move(shower);
}

} // namespace DesktopFileManager
