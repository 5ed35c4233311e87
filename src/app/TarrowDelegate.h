#pragma once

#include "WindowBudget.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

class BrowserWindow;

// The application's answers to the platform's requests: launch finished, open these items,
// reopen, and whether to quit when the last window has closed. It makes no window itself;
// every browser window comes from TarrowWindows. The new windows that requests open, from the
// command line, another start or other programs, all come out of one WindowBudget: what it
// refuses is left out, with a line on the error output. Main thread only.
class TarrowDelegate : public QObject {
    Q_OBJECT
public:
    // `clock` is the window budget's (the steady clock when empty).
    explicit TarrowDelegate(WindowBudget::Clock clock = {}, QObject* parent = nullptr);

    // Set by every open request, before its list is looked at; never cleared.
    bool openedByURL() const { return m_openedByURL; }
    // An open request is on its way (the bus started this process to answer a call, or a call
    // is queued): no home window opens at launch.
    void awaitOpenRequest() { m_openedByURL = true; }

    // Applies the appearance, installs the application-wide monitors and, 0.4 s later, opens a
    // home window unless items were opened meanwhile or a window exists.
    void applicationDidFinishLaunching();
    // Opens one window per item: a folder on itself (a link to a folder on the link's own
    // path), anything else on its parent folder with the item selected.
    void open(const QStringList& paths);
    // Shows each folder, whatever it is (the caller says these are folders, so nothing is
    // looked up first): the window showing it already, else a new one. Only the first
    // kMaxFoldersShown folders are shown. Returns the window shown last, for the front.
    BrowserWindow* showFolders(const QStringList& paths);
    // Shows the enclosing folder of each item as showFolders does, with every item named here
    // in it selected; a folder is shown inside its own enclosing folder too.
    BrowserWindow* showItems(const QStringList& paths);
    // Shows the properties window of `paths` (not empty, sorted): the one open already, or a new one.
    void showProperties(const QStringList& paths);
    // Opens a home window when none is visible. Always true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

    static constexpr int kFirstWindowDelayMs = 400;
    // Another program may name any number of folders in one request; each window costs tens of
    // megabytes and a moment of the event loop, and no one reads hundreds of them.
    static constexpr int kMaxFoldersShown = 20;

private:
    void installMonitors();
    void openFirstWindow();
    // Shows each of `folders` with its `items` selected; returns the window shown last.
    BrowserWindow* show(const QStringList& folders, const QHash<QString, QSet<QString>>& items);
    // Whether one more new window may open for a request; says on the error output when not.
    bool mayOpenWindow(const QString& path);

    bool m_openedByURL = false;
    WindowBudget m_windowBudget;
};
