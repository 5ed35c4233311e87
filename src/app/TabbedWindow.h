#pragma once

#include <QList>
#include <QMainWindow>

class BrowserTabBar;
class BrowserWindow;
class QStackedWidget;

// A top-level window holding one or more browser windows as tabs, with a tab bar of its own
// (shown once there are two tabs) and its menu bar. Its title is the current tab's title.
// Closing the last tab closes it; closing it closes every tab. A tab dragged off the bar, or
// dropped on the bar or the menu bar, is announced for the registry to move. Main thread only.
class TabbedWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TabbedWindow(QWidget* parent = nullptr);

    // Adds `tab` after the current tab and makes it current.
    void addTab(BrowserWindow* tab);
    // Adds `tab` at `index` (clamped to the tabs there are) and makes it current.
    void insertTab(int index, BrowserWindow* tab);
    // Takes `tab` out without closing it, to go on in another place; the window stays open
    // even when it held no other tab.
    void takeTab(BrowserWindow* tab);
    void closeTab(BrowserWindow* tab);
    void setCurrentTab(BrowserWindow* tab);
    // Makes the tab `step` places after the current one current, going round at either end.
    void stepTab(int step);
    BrowserWindow* currentTab() const;
    QList<BrowserWindow*> tabs() const;
    BrowserTabBar* tabBar() const { return m_tabBar; }

Q_SIGNALS:
    // A tab is about to go, by itself or with its window.
    void tabClosing(BrowserWindow* tab);
    // A tab became the one the user works in: made current in the active window, or its
    // window became active.
    void tabActivated(BrowserWindow* tab);
    // The drag of `tab` ended over no tab bar, with the pointer at `globalPos`.
    void tabDraggedOut(BrowserWindow* tab, const QPoint& globalPos);
    // `tab`, a tab of this process, was dropped here, to go at `index`.
    void tabDropped(BrowserWindow* tab, int index);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void currentChanged(int index);
    void updateTitles();
    int indexOf(BrowserWindow* tab) const;

    BrowserTabBar* m_tabBar = nullptr;
    QStackedWidget* m_stack = nullptr;
};
