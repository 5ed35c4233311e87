#pragma once

#include <QList>
#include <QMainWindow>

class BrowserWindow;
class QStackedWidget;
class QTabBar;

// A top-level window holding one or more browser windows as tabs, with a tab bar of its own
// (shown once there are two tabs) and its menu bar. Its title is the current tab's title.
// Closing the last tab closes it; closing it closes every tab.
class TabbedWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TabbedWindow(QWidget* parent = nullptr);

    // Adds `tab` after the current tab and makes it current.
    void addTab(BrowserWindow* tab);
    void closeTab(BrowserWindow* tab);
    // Makes the tab `step` places after the current one current, going round at either end.
    void stepTab(int step);
    BrowserWindow* currentTab() const;
    QList<BrowserWindow*> tabs() const;
    QTabBar* tabBar() const { return m_tabBar; }

Q_SIGNALS:
    // A tab is about to go, by itself or with its window.
    void tabClosing(BrowserWindow* tab);
    // A tab became the one the user works in: made current in the active window, or its
    // window became active.
    void tabActivated(BrowserWindow* tab);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void currentChanged(int index);
    void updateTitles();
    int indexOf(BrowserWindow* tab) const;

    QTabBar* m_tabBar = nullptr;
    QStackedWidget* m_stack = nullptr;
};
