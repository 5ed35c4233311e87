#pragma once

#include <QObject>
#include <QStringList>

// The application's answers to the platform's requests: launch finished, open these items,
// reopen, and whether to quit when the last window has closed. It makes no window itself;
// every browser window comes from TarrowWindows.
class TarrowDelegate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Set by every open request, before its list is looked at; never cleared.
    bool openedByURL() const { return m_openedByURL; }

    // Applies the appearance, installs the application-wide monitors and, 0.4 s later, opens a
    // home window unless items were opened meanwhile or a window exists.
    void applicationDidFinishLaunching();
    // Opens one window per item: a folder on itself (a link to a folder on the link's own
    // path), anything else on its parent folder with the item selected.
    void open(const QStringList& paths);
    // Opens one window per folder, on the folder itself, whatever it is: the caller says these
    // are folders, so nothing is looked up first.
    void showFolders(const QStringList& paths);
    // Opens one window per enclosing folder of the items, with its first item named here
    // selected; a folder is shown inside its own enclosing folder too.
    void showItems(const QStringList& paths);
    // Opens a home window when none is visible. Always true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

    static constexpr int kFirstWindowDelayMs = 400;

private:
    void installMonitors();
    void openFirstWindow();

    bool m_openedByURL = false;
};
