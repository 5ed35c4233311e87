#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

class TarrowDelegate;

// The desktop's door to "show in folder": org.freedesktop.FileManager1 on the session bus, which
// other programs call to show folders, items in their folders, or items' properties. Each call
// is answered at once and carried out on the next turn of the event loop, so no caller waits on
// windows being made; the new windows they open come out of the delegate's budget, so a flood
// of calls opens a few and leaves the event loop free to answer the rest. Main thread only.
class FileManagerService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit FileManagerService(TarrowDelegate& delegate, QObject* parent = nullptr);

    // Serves the interface on `bus` under its well-known name. When another program holds the
    // name, waits in line for it and serves once it is let go (or taken back after another
    // program replaced this one). False, and nothing served, when there is no bus.
    bool serve(QDBusConnection bus);

    // The interface's methods, with the names the desktop calls them by. Each takes URIs (only
    // local files are shown; others are left out) and the caller's activation or startup id.
public Q_SLOTS:
    void ShowFolders(const QStringList& uris, const QString& startupId);
    void ShowItems(const QStringList& uris, const QString& startupId);
    void ShowItemProperties(const QStringList& uris, const QString& startupId);

private:
    TarrowDelegate& m_delegate;
};
