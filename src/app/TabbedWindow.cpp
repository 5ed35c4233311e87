/*
 * Hosts browser windows as tabs of one top-level window. Each tab's BrowserWindow pointer is
 * stored as its tab bar entry's data, and the same widget sits in a stacked widget. The bar's
 * order is therefore the tab order, and the stack only shows whichever tab is current. Adding,
 * taking and closing keep bar and stack in step and show the bar only while two or more tabs
 * exist. The bar's currentChanged drives the shown page, focus, titles and tabActivated. Drags off
 * the bar and drops on the bar or menu bar are only announced as signals, and closing the window
 * or its last tab emits tabClosing for each tab first.
 */
#include "TabbedWindow.h"

#include "BrowserTabBar.h"
#include "BrowserWindow.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

TabbedWindow::TabbedWindow(QWidget* parent)
    : QMainWindow(parent)
{
    // Closing the window deletes it, and with it every tab widget still parented inside the stack.
    setAttribute(Qt::WA_DeleteOnClose);

    m_tabBar = new BrowserTabBar(this);
    m_tabBar->setDocumentMode(true);
    m_tabBar->setExpanding(true);
    m_tabBar->setTabsClosable(true);
    m_tabBar->setMovable(true);
    m_tabBar->setElideMode(Qt::ElideMiddle);
    // Clicking the bar then leaves the keyboard focus in the tab's content.
    m_tabBar->setFocusPolicy(Qt::NoFocus);
    // Hidden until a second tab arrives; insertTab, takeTab and closeTab reset it from the count.
    m_tabBar->hide();

    m_stack = new QStackedWidget(this);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabBar);
    // Stretch 1 gives the stack all the height the bar leaves.
    layout->addWidget(m_stack, 1);
    setCentralWidget(central);

    // The tab keys of Linux desktop programs; Shift+Tab may arrive as Backtab.
    const QList<std::pair<QList<QKeySequence>, int>> tabKeys = {
        {{QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
         -1},
    };
    // Each entry becomes one window-wide action whose step, +1 forward or -1 back, goes to
    // stepTab.
    for (const auto& [keys, step] : tabKeys) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // The init-capture copies the step into each lambda, so every action keeps its own value
        // after the loop.
        connect(action, &QAction::triggered, this, [this, step = step] { stepTab(step); });
        addAction(action);
    }

    connect(m_tabBar, &QTabBar::currentChanged, this, &TabbedWindow::currentChanged);
    connect(m_tabBar, &QTabBar::tabCloseRequested, this, [this](int index) {
        // The bar only knows the index; the tab data maps it back to the window, and closeTab
        // ignores one it cannot find.
        closeTab(m_tabBar->tabData(index).value<BrowserWindow*>());
    });
    connect(m_tabBar, &BrowserTabBar::tabDraggedOut, this, [this](QObject* tab, const QPoint& globalPos) {
        // The drag may carry any object; only a BrowserWindow still held by this window is
        // announced.
        if (auto* window = qobject_cast<BrowserWindow*>(tab); window && indexOf(window) >= 0)
            Q_EMIT tabDraggedOut(window, globalPos);
    });
    connect(m_tabBar, &BrowserTabBar::tabDropped, this, [this](QObject* tab, int index) {
        if (auto* window = qobject_cast<BrowserWindow*>(tab))
            Q_EMIT tabDropped(window, index);
    });
    // With a single tab the bar is hidden; the menu bar stands where it would be, so a tab
    // can still be dropped into this window, after its last tab.
    menuBar()->setAcceptDrops(true);
    // eventFilter accepts tab drags over the menu bar and turns a drop there into tabDropped.
    menuBar()->installEventFilter(this);
}

void TabbedWindow::addTab(BrowserWindow* tab)
{
    // A new tab goes right after the current one: with three tabs and tab 1 current it lands at
    // index 2; with none, at 0.
    insertTab(m_tabBar->count() == 0 ? 0 : m_tabBar->currentIndex() + 1, tab);
}

void TabbedWindow::insertTab(int index, BrowserWindow* tab)
{
    // For example, index 7 with three tabs becomes 3, the end, and -1 becomes 0.
    index = std::clamp(index, 0, int(m_tabBar->count()));
    // The stack is addressed by widget, never by index, so its order does not matter.
    m_stack->addWidget(tab);
    m_tabBar->insertTab(index, tab->title());
    // indexOf, tabs and currentChanged all find tabs by this data, so it is set right after the
    // insert.
    m_tabBar->setTabData(index, QVariant::fromValue(tab));
    connect(tab, &BrowserWindow::titleChanged, this, &TabbedWindow::updateTitles);
    // An alert of a tab in the background is modal for the whole window: its tab comes first.
    connect(tab, &BrowserWindow::alertShowing, this, [this, tab] { m_tabBar->setCurrentIndex(indexOf(tab)); });
    m_tabBar->setVisible(m_tabBar->count() > 1);
    m_tabBar->setCurrentIndex(index);
    // Inserting the first tab makes it current before its data is set.
    currentChanged(index);
    // An alert opened over the window the tab came from would stay there, behind this one.
    if (tab->hasAlert())
        tab->reopenAlerts();
}

void TabbedWindow::takeTab(BrowserWindow* tab)
{
    const int index = indexOf(tab);
    if (index < 0)
        return;
    // Drops every connection from the tab to this window, including the alert lambda, so a tab
    // moved elsewhere no longer updates these titles or switches these tabs.
    disconnect(tab, nullptr, this, nullptr);
    m_tabBar->removeTab(index);
    // Only detached: the widget is not deleted and goes on wherever the caller puts it.
    m_stack->removeWidget(tab);
    m_tabBar->setVisible(m_tabBar->count() > 1);
}

void TabbedWindow::closeTab(BrowserWindow* tab)
{
    const int index = indexOf(tab);
    if (index < 0)
        return;
    // The last tab closes the window instead; closeEvent then emits tabClosing, and
    // delete-on-close takes the tab with the window.
    if (m_tabBar->count() == 1) {
        close();
        return;
    }
    // Emitted before removal, while listeners still find the tab in this window.
    Q_EMIT tabClosing(tab);
    m_tabBar->removeTab(index);
    m_stack->removeWidget(tab);
    // Deleted at the event loop's next turn rather than inside the call that asked for the close.
    tab->deleteLater();
    m_tabBar->setVisible(m_tabBar->count() > 1);
}

void TabbedWindow::stepTab(int step)
{
    const int count = m_tabBar->count();
    // The inner % can be negative in C++, so count is added back: count 3, current 0, step -1
    // gives (-1 % 3 + 3) % 3 = 2, the last tab.
    if (count > 1)
        m_tabBar->setCurrentIndex(((m_tabBar->currentIndex() + step) % count + count) % count);
}

void TabbedWindow::setCurrentTab(BrowserWindow* tab)
{
    if (const int index = indexOf(tab); index >= 0)
        m_tabBar->setCurrentIndex(index);
}

BrowserWindow* TabbedWindow::currentTab() const
{
    // Null once the stack is empty.
    return qobject_cast<BrowserWindow*>(m_stack->currentWidget());
}

QList<BrowserWindow*> TabbedWindow::tabs() const
{
    QList<BrowserWindow*> all;
    // In the bar's order, which the user may change by dragging tabs.
    for (int i = 0; i < m_tabBar->count(); ++i)
        all.append(m_tabBar->tabData(i).value<BrowserWindow*>());
    return all;
}

// Every repaint of any part of the window is flushed from here, so the trace's paint marks say
// when the window's picture last changed.
bool TabbedWindow::event(QEvent* event)
{
    const bool repaint = event->type() == QEvent::UpdateRequest;
    const bool handled = QMainWindow::event(event);
    // Marked after the base call, so the mark follows the flush it records.
    if (repaint)
        Trace::mark("paint");
    return handled;
}

bool TabbedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != menuBar())
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Drags that carry no tab are left to the menu bar's own handling.
        if (!BrowserTabBar::draggedTab(drag->mimeData()))
            return false;
        drag->setDropAction(Qt::MoveAction);
        // Accepting both enter and move events keeps the drop allowed while the pointer moves over
        // the menu bar.
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        auto* tab = qobject_cast<BrowserWindow*>(BrowserTabBar::draggedTab(drop->mimeData()));
        if (!tab)
            return false;
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        // A drop on the menu bar has no tab position, so the tab goes after the last one.
        Q_EMIT tabDropped(tab, m_tabBar->count());
        return true;
    }
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

void TabbedWindow::closeEvent(QCloseEvent* event)
{
    // The list is taken before the base close, while every tab is still here.
    for (BrowserWindow* tab : tabs())
        Q_EMIT tabClosing(tab);
    QMainWindow::closeEvent(event);
}

void TabbedWindow::changeEvent(QEvent* event)
{
    // Only on becoming active, not on losing it; currentChanged emits the same signal on a tab
    // switch.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (BrowserWindow* tab = currentTab())
            Q_EMIT tabActivated(tab);
    }
    QMainWindow::changeEvent(event);
}

void TabbedWindow::currentChanged(int index)
{
    auto* tab = m_tabBar->tabData(index).value<BrowserWindow*>();
    // Null for index -1, when the bar emptied, and for a first tab whose data is not yet set;
    // insertTab calls again once it is.
    if (!tab)
        return;
    m_stack->setCurrentWidget(tab);
    // The stack would hand the focus to any control of the tab, such as its search field.
    tab->focusContent();
    updateTitles();
    Q_EMIT tabActivated(tab);
}

void TabbedWindow::updateTitles()
{
    for (int i = 0; i < m_tabBar->count(); ++i) {
        // titleChanged does not say which tab changed, so every tab's title is read again.
        const QString title = m_tabBar->tabData(i).value<BrowserWindow*>()->title();
        m_tabBar->setTabText(i, title);
        m_tabBar->setTabToolTip(i, Text::plainToolTip(title));
    }
    if (BrowserWindow* tab = currentTab())
        setWindowTitle(tab->title());
}

int TabbedWindow::indexOf(BrowserWindow* tab) const
{
    for (int i = 0; i < m_tabBar->count(); ++i) {
        // A linear scan by pointer; -1 when the window is not a tab here.
        if (m_tabBar->tabData(i).value<BrowserWindow*>() == tab)
            return i;
    }
    return -1;
}
