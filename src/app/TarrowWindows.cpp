#include "TarrowWindows.h"

#include "BrowserWindow.h"
#include "FrameAutosave.h"
#include "MenuCommands.h"
#include "TabbedWindow.h"
#include "model/TarrowState.h"
#include "platform/Trace.h"
#include "platform/WindowActivation.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QWindow>
#include <QTimer>

#include <algorithm>

namespace {
const QString kFrameName = QStringLiteral("TarrowMain");
} // namespace

TarrowWindows& TarrowWindows::shared()
{
    static TarrowWindows* registry = new TarrowWindows;
    return *registry;
}

TarrowWindows::TarrowWindows()
{
    MenuCommands& commands = MenuCommands::shared();
    commands.setActiveState([this] { return active(); });
    connect(&commands, &MenuCommands::newWindowRequested, this, [this] { openWindow(Place::home()); });
    connect(&commands, &MenuCommands::newTabRequested, this, [this] { openTab(Place::home()); });
    commands.setTopLevelWindowCount([this] { return int(topLevelWindows().size()); });
    connect(&commands, &MenuCommands::moveTabToNewWindowRequested, this, [this] {
        if (BrowserWindow* key = keyWindow())
            moveTabToNewWindow(key);
    });
    connect(&commands, &MenuCommands::mergeAllWindowsRequested, this, &TarrowWindows::mergeAllWindows);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window)
            m_awaitingActivation = nullptr;
    });
}

BrowserWindow* TarrowWindows::openWindow(const Place& place, std::optional<QString> select)
{
    return openWindowSelecting(place, select ? QSet<QString>{*select} : QSet<QString>());
}

BrowserWindow* TarrowWindows::showPlace(const Place& place, const QSet<QString>& items)
{
    BrowserWindow* shown = windowShowing(place);
    if (!shown)
        return openWindowSelecting(place, items);
    if (!items.isEmpty())
        shown->state()->selectShown(items);
    return shown;
}

BrowserWindow* TarrowWindows::windowShowing(const Place& place) const
{
    for (auto shown = m_windows.crbegin(); shown != m_windows.crend(); ++shown) {
        if ((*shown)->state()->place() == place)
            return *shown;
    }
    return nullptr;
}

BrowserWindow* TarrowWindows::openWindowSelecting(const Place& place, const QSet<QString>& select)
{
    // Read before the new window exists: it is placed relative to the window in front now, or
    // to the one opened just before it when that one's activation has not arrived yet.
    QWidget* cascadeFrom = m_awaitingActivation;
    if (!cascadeFrom) {
        if (BrowserWindow* key = keyWindow())
            cascadeFrom = key->window();
    }

    Trace::mark("window");
    BrowserWindow* window = makeBrowserWindow(place, select);
    Trace::mark("widgets");
    TabbedWindow* host = makeTopLevelWindow();
    host->addTab(window);
    m_windows.append(window);

    if (cascadeFrom) {
        host->resize(cascadeFrom->size());
        host->move(cascadeFrom->pos() + QPoint(kCascadeOffset, kCascadeOffset));
    } else if (!FrameAutosave::restore(host, kFrameName)) {
        const QRect screen = (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect());
        host->move(screen.center() - host->rect().center());
    }
    FrameAutosave::take(host, kFrameName);

    m_awaitingActivation = host;
    host->show();
    host->raise();
    host->activateWindow();
    focusContentSoon(host);
    Trace::mark("shown");
    return window;
}

void TarrowWindows::openTab(const Place& place)
{
    BrowserWindow* key = keyWindow();
    if (!key) {
        openWindow(place);
        return;
    }
    auto* host = static_cast<TabbedWindow*>(key->window());
    BrowserWindow* window = makeBrowserWindow(place, {});
    host->addTab(window);
    m_windows.append(window);
    host->raise();
    host->activateWindow();
    focusContentSoon(host);
}

void TarrowWindows::moveTabToNewWindow(BrowserWindow* tab, std::optional<QPoint> topLeft)
{
    auto* source = qobject_cast<TabbedWindow*>(tab->window());
    if (!source || !m_windows.contains(tab) || source->tabs().size() < 2)
        return;
    // The window leaving is one the platform opened earlier: it keeps whatever it had of the
    // saved frame's name, and a new window for it takes nothing of it.
    TabbedWindow* host = makeTopLevelWindow();
    host->resize(source->size());
    if (topLeft) {
        // Dropped near a screen's edge, the window still shows whole where it can.
        QRect frame(*topLeft, source->frameGeometry().size());
        if (const QScreen* screen = QGuiApplication::screenAt(*topLeft)) {
            const QRect area = screen->availableGeometry();
            frame.moveRight(std::min(frame.right(), area.right()));
            frame.moveBottom(std::min(frame.bottom(), area.bottom()));
            frame.moveLeft(std::max(frame.left(), area.left()));
            frame.moveTop(std::max(frame.top(), area.top()));
        }
        host->move(frame.topLeft());
    } else {
        host->move(source->pos() + QPoint(kCascadeOffset, kCascadeOffset));
    }
    const QPointer<QWidget> focused = tab->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
    source->takeTab(tab);
    host->addTab(tab);
    host->show();
    host->raise();
    host->activateWindow();
    focusContentSoon(host, focused);
}

void TarrowWindows::moveTab(BrowserWindow* tab, TabbedWindow* target, int index)
{
    auto* source = qobject_cast<TabbedWindow*>(tab->window());
    if (!source || !target || !m_windows.contains(tab) || !topLevelWindows().contains(target))
        return;
    const QPointer<QWidget> focused = tab->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
    // Within one window the index counts the tab itself where it is now.
    if (source == target && source->tabs().indexOf(tab) < index)
        --index;
    source->takeTab(tab);
    target->insertTab(index, tab);
    if (source != target && source->tabs().isEmpty()) {
        FrameAutosave::handOver(source, target, kFrameName);
        source->close();
    }
    target->raise();
    target->activateWindow();
    focusContentSoon(target, focused);
}

void TarrowWindows::mergeAllWindows()
{
    BrowserWindow* front = frontWindow();
    if (!front)
        return;
    auto* target = static_cast<TabbedWindow*>(front->window());
    for (TabbedWindow* host : topLevelWindows()) {
        if (host == target)
            continue;
        for (BrowserWindow* tab : host->tabs())
            moveTab(tab, target, int(target->tabs().size()));
    }
    // An open alert is modal for the whole window: its tab comes to the front.
    const QList<BrowserWindow*> tabs = target->tabs();
    const auto alerting = std::find_if(tabs.cbegin(), tabs.cend(), [](BrowserWindow* tab) { return tab->hasAlert(); });
    target->setCurrentTab(front->hasAlert() || alerting == tabs.cend() ? front : *alerting);
}

QList<TabbedWindow*> TarrowWindows::topLevelWindows() const
{
    QList<TabbedWindow*> open;
    for (const QPointer<TabbedWindow>& host : m_topLevelWindows) {
        if (!host)
            continue;
        // A window that has closed keeps its tabs until it goes, but none is registered.
        const QList<BrowserWindow*> tabs = host->tabs();
        if (std::any_of(tabs.cbegin(), tabs.cend(), [this](BrowserWindow* tab) { return m_windows.contains(tab); }))
            open.append(host);
    }
    return open;
}

void TarrowWindows::bringToFront(const QByteArray& activationToken)
{
    QWidget* host = m_awaitingActivation;
    if (!host && !m_windows.isEmpty())
        host = m_windows.constLast()->window();
    if (host)
        raise(host, activationToken);
}

void TarrowWindows::bringToFront(BrowserWindow* window, const QByteArray& activationToken)
{
    auto* host = qobject_cast<TabbedWindow*>(window->window());
    if (!host)
        return;
    host->setCurrentTab(window);
    raise(host, activationToken);
}

void TarrowWindows::raise(QWidget* host, const QByteArray& activationToken)
{
    if (host->isMinimized())
        host->showNormal();
    host->raise();
    WindowActivation::activate(host->windowHandle(), activationToken);
}

TarrowState* TarrowWindows::active() const
{
    BrowserWindow* front = frontWindow();
    return front ? front->state() : nullptr;
}

BrowserWindow* TarrowWindows::frontWindow() const
{
    if (BrowserWindow* key = keyWindow())
        return key;
    return m_windows.isEmpty() ? nullptr : m_windows.constLast();
}

BrowserWindow* TarrowWindows::keyWindow() const
{
    auto* host = qobject_cast<TabbedWindow*>(QApplication::activeWindow());
    if (!host)
        return nullptr;
    BrowserWindow* current = host->currentTab();
    return m_windows.contains(current) ? current : nullptr;
}

void TarrowWindows::windowWillClose(BrowserWindow* window)
{
    m_windows.removeAll(window);
}

BrowserWindow* TarrowWindows::makeBrowserWindow(const Place& place, const QSet<QString>& select)
{
    // The model selects the items when its first listing arrives, and again a moment later as
    // the platform's window did.
    auto* state = new TarrowState(place, select);
    auto* window = new BrowserWindow(state);
    connect(window, &BrowserWindow::openInNewWindowRequested, this,
            [this](const QString& folder) { openWindow(Place::folder(folder)); });
    return window;
}

TabbedWindow* TarrowWindows::makeTopLevelWindow()
{
    auto* host = new TabbedWindow;
    host->resize(kWidth, kHeight);
    host->setMinimumSize(kMinimumWidth, kMinimumHeight);
    MenuCommands::shared().fill(host->menuBar());
    connect(host, &TabbedWindow::tabClosing, this, &TarrowWindows::windowWillClose);
    connect(host, &TabbedWindow::tabActivated, this, &TarrowWindows::noteActive);
    connect(host, &TabbedWindow::tabDraggedOut, this,
            [this](BrowserWindow* tab, const QPoint& globalPos) { moveTabToNewWindow(tab, globalPos); });
    connect(host, &TabbedWindow::tabDropped, this, [this, host](BrowserWindow* tab, int index) { moveTab(tab, host, index); });
    m_topLevelWindows.removeAll(nullptr);
    m_topLevelWindows.append(host);
    return host;
}

void TarrowWindows::noteActive(BrowserWindow* window)
{
    if (m_windows.removeAll(window) > 0)
        m_windows.append(window);
}

// Qt gives focus to the first focusable control of a new window, possibly the search field; the
// content view should have it, so that the application-wide keys see Space, Backspace and
// Return and the arrow keys move through the items. A tab that moved in gets back the control
// it had, such as the field of a rename under way.
void TarrowWindows::focusContentSoon(TabbedWindow* host, QPointer<QWidget> keep)
{
    QTimer::singleShot(0, host, [host, keep] {
        if (keep && keep->isVisible() && host->isAncestorOf(keep))
            keep->setFocus(Qt::OtherFocusReason);
        else if (BrowserWindow* tab = host->currentTab())
            tab->focusContent();
    });
}
