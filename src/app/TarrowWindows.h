#pragma once

#include "model/Place.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class BrowserWindow;
class TabbedWindow;
class TarrowState;

// The only creator of browser windows and the registry that pairs each open one with its
// model. Menu commands and monitors find the window they act on through active(). Each browser
// window is one tab of a top-level window; the registry also moves tabs between top-level
// windows, keeping each browser window and its model as they are. Main thread only.
class TarrowWindows : public QObject {
    Q_OBJECT
public:
    static TarrowWindows& shared();

    // Opens, shows and activates a new top-level window on `place`; when `select` is given,
    // that item is selected once the first listing arrives (and again 0.3 s after opening).
    BrowserWindow* openWindow(const Place& place, std::optional<QString> select = std::nullopt);
    // Opens `place` as a new tab of the key browser window, or as a window when none is key.
    void openTab(const Place& place);
    // Shows `place` with `items` selected (none: the selection stays as it is) in the browser
    // window that shows it already, the most recently active when several do, else in a new
    // window selecting them as openWindow does. Returns that window; the caller brings it to
    // the front.
    BrowserWindow* showPlace(const Place& place, const QSet<QString>& items);
    // The browser window that shows `place`, the most recently active when several do; none
    // when none does.
    BrowserWindow* windowShowing(const Place& place) const;

    // Moves `tab` out of its top-level window into a new one of its own, with its top-left
    // corner at `topLeft` (global; moved in so that the window fits the screen there), else
    // one cascade step from the window it leaves. A window's only tab stays where it is.
    void moveTabToNewWindow(BrowserWindow* tab, std::optional<QPoint> topLeft = std::nullopt);
    // Moves `tab` into `target` at `index`, also within its own window; the window it leaves
    // closes when it held no other tab.
    void moveTab(BrowserWindow* tab, TabbedWindow* target, int index);
    // Gathers every tab into the front top-level window: its own tabs first, then those of the
    // others in the order the windows were opened. The front tab stays in front, unless a tab
    // has an alert open, which then shows over the gathered window with its tab.
    void mergeAllWindows();
    // The top-level windows holding browser windows, in the order they were opened.
    QList<TabbedWindow*> topLevelWindows() const;

    // The key browser window's model; else the most recently active browser window's; none
    // when no browser window is open.
    TarrowState* active() const;
    // The open browser windows, the most recently active last.
    const QList<BrowserWindow*>& windows() const { return m_windows; }
    // The current tab of the application's active window when it is a registered browser
    // window; none while another window (properties, a progress panel) or no window is key.
    BrowserWindow* keyWindow() const;

    // Raises and activates the window opened last while no activation has arrived yet, else the
    // most recently active browser window; `activationToken` is the proof of the user's action
    // that another process passed on (see WindowActivation).
    void bringToFront(const QByteArray& activationToken);
    // Makes `window` the current tab of its top-level window, then raises and activates that
    // as above.
    void bringToFront(BrowserWindow* window, const QByteArray& activationToken);

    // Forgets a browser window that is closing.
    void windowWillClose(BrowserWindow* window);

    // Window geometry, in device-independent pixels.
    static constexpr int kWidth = 1120;
    static constexpr int kHeight = 700;
    static constexpr int kMinimumWidth = 640;
    static constexpr int kMinimumHeight = 420;
    static constexpr int kCascadeOffset = 26;

private:
    TarrowWindows();

    BrowserWindow* openWindowSelecting(const Place& place, const QSet<QString>& select);
    BrowserWindow* makeBrowserWindow(const Place& place, const QSet<QString>& select);
    TabbedWindow* makeTopLevelWindow();
    static void raise(QWidget* host, const QByteArray& activationToken);
    void noteActive(BrowserWindow* window);
    BrowserWindow* frontWindow() const;
    static void focusContentSoon(TabbedWindow* host, QPointer<QWidget> keep = nullptr);

    QList<BrowserWindow*> m_windows;
    QList<QPointer<TabbedWindow>> m_topLevelWindows;
    // The top-level window opened last, until any window's activation arrives: activation is
    // asynchronous, so the windows of one request must step from it, not from the key window.
    QPointer<QWidget> m_awaitingActivation;
};
