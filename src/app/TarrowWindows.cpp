#include "TarrowWindows.h"

#include "BrowserWindow.h"
#include "FrameAutosave.h"
#include "MenuCommands.h"
#include "TabbedWindow.h"
#include "model/TarrowState.h"
#include "platform/Trace.h"
#include "platform/WindowActivation.h"

#include <QApplication>
#include <QScreen>
#include <QTabBar>
#include <QWindow>
#include <QTimer>

namespace {
const QString kFrameName = QStringLiteral("TarrowMain");
// The timer of a window's delayed selection, found again when a newer request selects other
// items in that window before it has fired.
const QString kDelayedSelection = QStringLiteral("delayedSelection");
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
    for (auto shown = m_windows.crbegin(); shown != m_windows.crend(); ++shown) {
        TarrowState* state = (*shown)->state();
        if (state->place() != place)
            continue;
        if (!items.isEmpty()) {
            delete state->findChild<QTimer*>(kDelayedSelection, Qt::FindDirectChildrenOnly);
            state->selectShown(items);
        }
        return *shown;
    }
    return openWindowSelecting(place, items);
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
    auto* host = new TabbedWindow;
    host->resize(kWidth, kHeight);
    host->setMinimumSize(kMinimumWidth, kMinimumHeight);
    MenuCommands::shared().fill(host->menuBar());
    host->addTab(window);
    registerWindow(window, host);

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
    clearFocusSoon(host);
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
    registerWindow(window, host);
    host->raise();
    host->activateWindow();
    clearFocusSoon(host);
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
    host->tabBar()->setCurrentIndex(host->tabs().indexOf(window));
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
    if (BrowserWindow* key = keyWindow())
        return key->state();
    return m_windows.isEmpty() ? nullptr : m_windows.constLast()->state();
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
    auto* state = new TarrowState(place, select);
    if (!select.isEmpty()) {
        // Kept as the platform's window did it; the first listing selects the items as well, so
        // a listing slower than this delay no longer leaves them unselected.
        auto* delayed = new QTimer(state);
        delayed->setObjectName(kDelayedSelection);
        delayed->setSingleShot(true);
        connect(delayed, &QTimer::timeout, state, [state, delayed, select] {
            delayed->deleteLater();
            state->setSelection(select);
        });
        delayed->start(kSelectDelayMs);
    }
    auto* window = new BrowserWindow(state);
    connect(window, &BrowserWindow::openInNewWindowRequested, this,
            [this](const QString& folder) { openWindow(Place::folder(folder)); });
    return window;
}

void TarrowWindows::registerWindow(BrowserWindow* window, TabbedWindow* host)
{
    m_windows.append(window);
    connect(host, &TabbedWindow::tabClosing, this, &TarrowWindows::windowWillClose, Qt::UniqueConnection);
    connect(host, &TabbedWindow::tabActivated, this, &TarrowWindows::noteActive, Qt::UniqueConnection);
}

void TarrowWindows::noteActive(BrowserWindow* window)
{
    if (m_windows.removeAll(window) > 0)
        m_windows.append(window);
}

// Qt gives focus to the first focusable control of a new window; the window itself should have
// it, so that the application-wide keys see Space, Backspace and Return.
void TarrowWindows::clearFocusSoon(TabbedWindow* host)
{
    QTimer::singleShot(0, host, [host] {
        if (QWidget* focused = host->focusWidget())
            focused->clearFocus();
    });
}
