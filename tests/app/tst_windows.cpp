#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/BrowserWindow.h"
#include "app/MenuCommands.h"
#include "app/OpenRequestChannel.h"
#include "app/TabbedWindow.h"
#include "app/TarrowApp.h"
#include "app/TarrowDelegate.h"
#include "app/TarrowWindows.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "model/TarrowUndo.h"
#include "model/UndoAction.h"
#include "platform/Paths.h"
#include "platform/Queues.h"
#include "platform/Settings.h"
#include "platform/WindowActivation.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace {

TarrowWindows& registry()
{
    return TarrowWindows::shared();
}

BrowserWindow* newest()
{
    return registry().windows().isEmpty() ? nullptr : registry().windows().constLast();
}

// A window that is not a browser window, standing in for a properties window or a panel.
std::unique_ptr<QWidget> showOtherWindow()
{
    auto other = std::make_unique<QWidget>();
    other->resize(300, 200);
    other->show();
    other->activateWindow();
    return other;
}

} // namespace

class WindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void openDecision_data();
    void openDecision();
    void threeFilesOfOneFolderOpenThreeWindows();
    void selectionSurvivesASlowFirstListing();
    void firstWindowStep_data();
    void firstWindowStep();
    void reopen();
    void secondStartHandsItsPathsOver();
    void secondProcessExitsOnceHandedOver();
    void staleSocketAndRelativePaths();

    void activeFollowsTheKeyWindowAndForgetsClosedOnes();
    void aRequestBringsTheLatestWindowToTheFront();
    void startupIdTimestamp_data();
    void startupIdTimestamp();
    void cascadeFromTheKeyBrowserWindowOnly();
    void windowsOfOneRequestStepEachFromTheLast();
    void onlyTheFirstWindowSavesItsFrame();
    void titleFollowsThePlace();
    void aRegionsRequestOpensANewWindow_data();
    void aRegionsRequestOpensANewWindow();
    void newTab();
    void closingTheLastTabClosesItsWindow();
    void tabKeys_data();
    void tabKeys();
    void closeEntryNamesTheTabWhenThereAreSeveral();
    void anAlertBringsItsTabToTheFront();
    void iconChooserOffersOneFilterOfEveryReadableImage_data();
    void iconChooserOffersOneFilterOfEveryReadableImage();
    void iconChooserOpensInPicturesElseHome();

    void editCommandsGoToAFocusedTextFieldFirst();
    void undoWithoutABrowserWindowLeavesTheStack();
    void viewModeEntryActsOnTheActiveWindow();

private:
    QTemporaryDir m_dir;
};

void WindowsTest::initTestCase()
{
    Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt-BR")});
    // The menu commands ask the registry for windows; it answers from its start, which in the
    // application comes before any menu exists.
    registry();
    QVERIFY(m_dir.isValid());
    TestFiles::createFiles(m_dir.path(), {{u"dir/sub/"_s}, {u"dir/f.txt"_s}, {u"dir/g.txt"_s}, {u"dir/h.txt"_s}});
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("dir/sub")), m_dir.filePath(QStringLiteral("linkToFolder"))));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("dir/f.txt")), m_dir.filePath(QStringLiteral("linkToFile"))));
}

void WindowsTest::cleanup()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    QTRY_VERIFY(registry().windows().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowsTest::openDecision_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("selected");

    QTest::newRow("folder") << "dir" << "dir" << "";
    QTest::newRow("file") << "dir/f.txt" << "dir" << "dir/f.txt";
    QTest::newRow("link to a folder keeps the link") << "linkToFolder" << "linkToFolder" << "";
    QTest::newRow("link to a file") << "linkToFile" << "" << "linkToFile";
    QTest::newRow("missing item") << "dir/gone" << "dir" << "dir/gone";
    QTest::newRow("trailing slash") << "dir/" << "dir" << "";
    QTest::newRow("file URL") << u"file://"_s + m_dir.filePath(u"dir/sub"_s) << "dir/sub" << "";
}

void WindowsTest::openDecision()
{
    QFETCH(QString, argument);
    QFETCH(QString, folder);
    QFETCH(QString, selected);
    const auto inFixture = [this](const QString& relative) {
        return relative.isEmpty() ? Paths::canonical(m_dir.path()) : Paths::canonical(m_dir.filePath(relative));
    };

    QDir::setCurrent(m_dir.path());
    const QStringList paths = TarrowApp::openRequestPaths({argument});
    QCOMPARE(paths.size(), 1);
    TarrowDelegate delegate;
    delegate.open(paths);

    QVERIFY(delegate.openedByURL());
    QCOMPARE(registry().windows().size(), 1);
    TarrowState* state = newest()->state();
    QCOMPARE(state->place(), Place::folder(inFixture(folder)));
    const QSet<QString> expected = selected.isEmpty() ? QSet<QString>() : QSet<QString>{inFixture(selected)};
    QTRY_COMPARE(state->loading(), false);
    QTRY_COMPARE(state->selection(), expected);
}

void WindowsTest::threeFilesOfOneFolderOpenThreeWindows()
{
    TarrowDelegate delegate;
    const QStringList files = {m_dir.filePath(QStringLiteral("dir/f.txt")), m_dir.filePath(QStringLiteral("dir/g.txt")),
                               m_dir.filePath(QStringLiteral("dir/h.txt"))};
    delegate.open(files);
    QCOMPARE(registry().windows().size(), 3);
    for (int i = 0; i < 3; ++i) {
        TarrowState* state = registry().windows().at(i)->state();
        QCOMPARE(state->place(), Place::folder(Paths::canonical(m_dir.filePath(QStringLiteral("dir")))));
        QTRY_COMPARE(state->selection(), QSet<QString>{files.at(i)});
    }
}

// The platform's window selected the item 0.3 s after opening, and a listing that finished
// later emptied the selection again. The first listing carries the item now.
void WindowsTest::selectionSurvivesASlowFirstListing()
{
    // Hold every listing thread until the delayed selection has happened.
    QSemaphore gate;
    const int threads = Queues::listing().maxThreadCount();
    for (int i = 0; i < threads; ++i)
        Queues::listing().start([&gate] { gate.acquire(); });
    // A failed check below must not leave the threads waiting on a gate that is gone.
    auto openGate = qScopeGuard([&gate, threads] { gate.release(threads); });

    const QString file = m_dir.filePath(QStringLiteral("dir/g.txt"));
    TarrowState* state = registry().openWindow(Place::folder(m_dir.filePath(QStringLiteral("dir"))), file)->state();
    QTRY_COMPARE(state->selection(), QSet<QString>{file});
    QVERIFY(state->loading());

    openGate.dismiss();
    gate.release(threads);
    QTRY_COMPARE(state->loading(), false);
    QCOMPARE(state->selection(), QSet<QString>{file});
}

void WindowsTest::firstWindowStep_data()
{
    QTest::addColumn<bool>("openRequest");
    QTest::addColumn<bool>("windowExists");
    QTest::addColumn<int>("expectedWindows");
    QTest::newRow("nothing opened: one home window") << false << false << 1;
    QTest::newRow("a folder opened before the step") << true << false << 1;
    QTest::newRow("a window already open") << false << true << 1;
}

void WindowsTest::firstWindowStep()
{
    QFETCH(bool, openRequest);
    QFETCH(bool, windowExists);
    QFETCH(int, expectedWindows);

    TarrowDelegate delegate;
    QElapsedTimer clock;
    clock.start();
    delegate.applicationDidFinishLaunching();
    if (openRequest)
        delegate.open({m_dir.filePath(QStringLiteral("dir"))});
    if (windowExists)
        registry().openWindow(Place::thisPC());
    const int before = registry().windows().size();
    QTRY_VERIFY(clock.elapsed() > TarrowDelegate::kFirstWindowDelayMs + 200);
    QCOMPARE(registry().windows().size(), expectedWindows);
    if (!openRequest && !windowExists) {
        QCOMPARE(before, 0);
        QCOMPARE(newest()->state()->place(), Place::home());
        QCOMPARE(newest()->window()->windowTitle(), QStringLiteral("Início"));
    }
}

void WindowsTest::reopen()
{
    TarrowDelegate delegate;
    QVERIFY(delegate.applicationShouldHandleReopen(true));
    QVERIFY(registry().windows().isEmpty());
    QVERIFY(delegate.applicationShouldHandleReopen(false));
    QCOMPARE(registry().windows().size(), 1);
    QCOMPARE(newest()->state()->place(), Place::home());
}

void WindowsTest::secondStartHandsItsPathsOver()
{
    OpenRequestChannel channel;
    QVERIFY(channel.listen());
    QSignalSpy received(&channel, &OpenRequestChannel::received);
    const QStringList paths = {m_dir.filePath(QStringLiteral("dir")), m_dir.filePath(QStringLiteral("dir/f.txt"))};
    // The second start blocks on the socket; the running instance answers from its event loop.
    QFuture<bool> handedOver = QtConcurrent::run([paths] { return OpenRequestChannel::handOff(paths, "launcher-7_TIME42"); });
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toStringList(), paths);
    QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("launcher-7_TIME42"));
    QTRY_VERIFY(handedOver.isFinished());
    QVERIFY(handedOver.result());

    // An empty request is the reopen request.
    QFuture<bool> reopen = QtConcurrent::run([] { return OpenRequestChannel::handOff({}, {}); });
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received.at(1).at(0).toStringList(), QStringList());
    QCOMPARE(received.at(1).at(1).toByteArray(), QByteArray());
    QTRY_VERIFY(reopen.isFinished());
    QVERIFY(reopen.result());
}

void WindowsTest::secondProcessExitsOnceHandedOver()
{
    const QString pelmora = QCoreApplication::applicationDirPath() + QStringLiteral("/../pelmora");
    if (!QFile::exists(pelmora))
        QSKIP("the pelmora executable is not built");
    OpenRequestChannel channel;
    QVERIFY(channel.listen());
    QSignalSpy received(&channel, &OpenRequestChannel::received);
    QProcess second;
    second.setWorkingDirectory(m_dir.path());
    // The launcher's startup id goes with the request, for the window that comes up.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher-7_TIME42"));
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    second.setProcessEnvironment(environment);
    second.start(pelmora, {QStringLiteral("dir/")});
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toStringList(), QStringList{Paths::canonical(m_dir.filePath(QStringLiteral("dir")))});
    QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("launcher-7_TIME42"));
    QTRY_COMPARE(second.state(), QProcess::NotRunning);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
}

void WindowsTest::staleSocketAndRelativePaths()
{
    // A socket file left by a run that ended abruptly does not keep a new instance out.
    QFile stale(OpenRequestChannel::serverName());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    OpenRequestChannel channel;
    QVERIFY(channel.listen());

    // Only absolute paths are taken: a relative one would depend on the receiver's folder.
    QSignalSpy received(&channel, &OpenRequestChannel::received);
    QFuture<bool> refused = QtConcurrent::run([] { return OpenRequestChannel::handOff({QStringLiteral("dir/f.txt")}, {}); });
    QTRY_VERIFY(refused.isFinished());
    QVERIFY(!refused.result());
    QCOMPARE(received.size(), 0);
}

void WindowsTest::aRequestBringsTheLatestWindowToTheFront()
{
    BrowserWindow* first = registry().openWindow(Place::home());
    QVERIFY(QTest::qWaitForWindowActive(first->window()));
    BrowserWindow* second = registry().openWindow(Place::thisPC());
    QVERIFY(QTest::qWaitForWindowActive(second->window()));
    first->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(first->window()));

    // Another program's window in front, and the first window minimized: a reopen request
    // brings back the one used last.
    auto other = showOtherWindow();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    first->window()->showMinimized();
    registry().bringToFront("launcher-7_TIME42");
    QVERIFY(QTest::qWaitForWindowActive(first->window()));
    QVERIFY(!first->window()->isMinimized());
}

void WindowsTest::startupIdTimestamp_data()
{
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<qulonglong>("time");
    QTest::newRow("launcher") << QByteArray("launcher-7_TIME42") << 42ull;
    QTest::newRow("last of two") << QByteArray("a_TIME1_TIME99") << 99ull;
    QTest::newRow("no time") << QByteArray("launcher-7") << 0ull;
    QTest::newRow("not a number") << QByteArray("x_TIMEabc") << 0ull;
    QTest::newRow("empty") << QByteArray() << 0ull;
}

void WindowsTest::startupIdTimestamp()
{
    QFETCH(QByteArray, startupId);
    QFETCH(qulonglong, time);
    QCOMPARE(qulonglong(WindowActivation::timestampOf(startupId)), time);
}

void WindowsTest::activeFollowsTheKeyWindowAndForgetsClosedOnes()
{
    QVERIFY(registry().active() == nullptr);
    BrowserWindow* first = registry().openWindow(Place::home());
    QVERIFY(QTest::qWaitForWindowActive(first->window()));
    BrowserWindow* second = registry().openWindow(Place::thisPC());
    QVERIFY(QTest::qWaitForWindowActive(second->window()));
    QCOMPARE(registry().active(), second->state());

    first->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(first->window()));
    QCOMPARE(registry().active(), first->state());

    // Another kind of window in front: the most recently active browser window.
    auto other = showOtherWindow();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    QCOMPARE(registry().keyWindow(), nullptr);
    QCOMPARE(registry().active(), first->state());

    first->window()->close();
    QCOMPARE(registry().windows(), QList<BrowserWindow*>{second});
    QCOMPARE(registry().active(), second->state());
}

void WindowsTest::cascadeFromTheKeyBrowserWindowOnly()
{
    BrowserWindow* first = registry().openWindow(Place::home());
    QWidget* firstHost = first->window();
    QVERIFY(QTest::qWaitForWindowActive(firstHost));
    QCOMPARE(firstHost->size(), QSize(TarrowWindows::kWidth, TarrowWindows::kHeight));
    QCOMPARE(firstHost->minimumSize(), QSize(TarrowWindows::kMinimumWidth, TarrowWindows::kMinimumHeight));

    BrowserWindow* second = registry().openWindow(Place::home());
    QCOMPARE(second->window()->pos(), firstHost->pos() + QPoint(26, 26));
    QCOMPARE(second->window()->size(), firstHost->size());

    // With a properties window in front there is nothing to cascade from.
    auto other = showOtherWindow();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    BrowserWindow* third = registry().openWindow(Place::home());
    QVERIFY(third->window()->pos() != second->window()->pos() + QPoint(26, 26));
}

// Activation arrives later than the windows of one request are placed: each still steps from
// the one opened just before it, also when the first of them had nothing to cascade from.
void WindowsTest::windowsOfOneRequestStepEachFromTheLast()
{
    TarrowDelegate delegate;
    const QString folder = m_dir.filePath(QStringLiteral("dir"));
    delegate.open({folder + QStringLiteral("/f.txt"), folder + QStringLiteral("/g.txt"), folder + QStringLiteral("/h.txt")});
    QCOMPARE(registry().windows().size(), 3);
    QList<QWidget*> hosts;
    for (BrowserWindow* window : registry().windows())
        hosts.append(window->window());
    const QPoint first = hosts.at(0)->pos();
    QCOMPARE(hosts.at(1)->pos(), first + QPoint(26, 26));
    QCOMPARE(hosts.at(2)->pos(), first + QPoint(52, 52));

    // Once an activation has arrived, the key window is the one to step from again.
    hosts.at(1)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(hosts.at(1)));
    QTRY_COMPARE(QApplication::activeWindow(), hosts.at(1));
    BrowserWindow* fourth = registry().openWindow(Place::home());
    QCOMPARE(fourth->window()->pos(), hosts.at(1)->pos() + QPoint(26, 26));
}

void WindowsTest::onlyTheFirstWindowSavesItsFrame()
{
    Settings::remove(QStringLiteral("TarrowMain"));
    BrowserWindow* first = registry().openWindow(Place::home());
    QWidget* firstHost = first->window();
    QVERIFY(QTest::qWaitForWindowActive(firstHost));
    BrowserWindow* second = registry().openWindow(Place::home());
    QWidget* secondHost = second->window();

    firstHost->move(40, 50);
    QTRY_COMPARE(Settings::value(QStringLiteral("TarrowMain")).toByteArray(), firstHost->saveGeometry());
    const QByteArray saved = firstHost->saveGeometry();

    // The holder writes at once when it closes; the second window is no holder.
    secondHost->move(300, 310);
    secondHost->close();
    QCOMPARE(Settings::value(QStringLiteral("TarrowMain")).toByteArray(), saved);

    // A window opened while another kind of window is key takes the saved frame.
    auto other = showOtherWindow();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    BrowserWindow* third = registry().openWindow(Place::home());
    QCOMPARE(third->window()->pos(), firstHost->pos());
}

void WindowsTest::titleFollowsThePlace()
{
    BrowserWindow* window = registry().openWindow(Place::home());
    QCOMPARE(window->window()->windowTitle(), QStringLiteral("Início"));
    window->state()->go(Place::folder(m_dir.filePath(QStringLiteral("dir"))));
    QCOMPARE(window->window()->windowTitle(), QStringLiteral("dir"));
}

void WindowsTest::aRegionsRequestOpensANewWindow_data()
{
    QTest::addColumn<QString>("region");
    QTest::newRow("sidebar") << QStringLiteral("sidebar");
    QTest::newRow("content area") << QStringLiteral("contentArea");
}

void WindowsTest::aRegionsRequestOpensANewWindow()
{
    QFETCH(QString, region);
    BrowserWindow* first = registry().openWindow(Place::home());
    QWidget* asking = first->findChild<QWidget*>(region);
    QVERIFY(asking);
    const QString folder = Paths::canonical(m_dir.filePath(QStringLiteral("dir")));
    QVERIFY(QMetaObject::invokeMethod(asking, "openInNewWindowRequested", Q_ARG(QString, folder)));
    QCOMPARE(registry().windows().size(), 2);
    QVERIFY(newest() != first);
    QCOMPARE(newest()->state()->place(), Place::folder(folder));
    QCOMPARE(first->state()->place(), Place::home());
}

void WindowsTest::newTab()
{
    // Without a browser window in front: a separate window.
    MenuCommands::shared().newTabAction()->trigger();
    QCOMPARE(registry().windows().size(), 1);
    BrowserWindow* first = newest();
    auto* host = qobject_cast<TabbedWindow*>(first->window());
    QVERIFY(QTest::qWaitForWindowActive(host));
    QVERIFY(!host->tabBar()->isVisible());

    MenuCommands::shared().newTabAction()->trigger();
    QCOMPARE(registry().windows().size(), 2);
    BrowserWindow* tab = newest();
    QCOMPARE(tab->window(), host);
    QCOMPARE(host->tabs().size(), 2);
    QCOMPARE(host->currentTab(), tab);
    QVERIFY(host->tabBar()->isVisible());
    QCOMPARE(tab->state()->place(), Place::home());
    QCOMPARE(registry().active(), tab->state());
    QVERIFY(tab->state() != first->state());
}

void WindowsTest::closingTheLastTabClosesItsWindow()
{
    BrowserWindow* first = registry().openWindow(Place::home());
    QPointer<QWidget> host = first->window();
    QVERIFY(QTest::qWaitForWindowActive(host));
    registry().openTab(Place::thisPC());
    BrowserWindow* tab = newest();
    QCOMPARE(registry().windows().size(), 2);

    MenuCommands::shared().closeWindowAction()->trigger();
    QCOMPARE(registry().windows(), QList<BrowserWindow*>{first});
    QVERIFY(host->isVisible());
    QVERIFY(tab != nullptr);

    MenuCommands::shared().closeWindowAction()->trigger();
    QVERIFY(registry().windows().isEmpty());
    QTRY_VERIFY(host.isNull());
}

void WindowsTest::tabKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expected");
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1 << 2;
    QTest::newRow("Ctrl+Tab goes round") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier) << 2 << 0;
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << (Qt::ControlModifier | Qt::ShiftModifier) << 1 << 0;
    QTest::newRow("Ctrl+Shift+Tab goes round") << int(Qt::Key_Backtab) << (Qt::ControlModifier | Qt::ShiftModifier) << 0 << 2;
    QTest::newRow("Ctrl+PgDn") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0 << 1;
    QTest::newRow("Ctrl+PgUp") << int(Qt::Key_PageUp) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1 << 0;
}

void WindowsTest::tabKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, current);
    QFETCH(int, expected);
    BrowserWindow* first = registry().openWindow(Place::home());
    auto* host = qobject_cast<TabbedWindow*>(first->window());
    QVERIFY(QTest::qWaitForWindowActive(host));
    registry().openTab(Place::thisPC());
    registry().openTab(Place::gallery());
    const QList<BrowserWindow*> tabs = host->tabs();
    QCOMPARE(tabs.size(), 3);
    host->tabBar()->setCurrentIndex(current);

    QTest::keyClick(host, Qt::Key(key), modifiers);
    QCOMPARE(host->currentTab(), tabs.at(expected));
    QCOMPARE(registry().active(), tabs.at(expected)->state());
}

void WindowsTest::closeEntryNamesTheTabWhenThereAreSeveral()
{
    BrowserWindow* first = registry().openWindow(Place::home());
    auto* host = qobject_cast<TabbedWindow*>(first->window());
    QVERIFY(QTest::qWaitForWindowActive(host));
    QMenu* fileMenu = host->menuBar()->actions().constFirst()->menu();
    QAction* close = MenuCommands::shared().closeWindowAction();
    Q_EMIT fileMenu->aboutToShow();
    QCOMPARE(close->text(), QStringLiteral("Fechar janela"));
    registry().openTab(Place::thisPC());
    Q_EMIT fileMenu->aboutToShow();
    QCOMPARE(close->text(), QStringLiteral("Fechar aba"));

    Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("en-US")});
    Q_EMIT fileMenu->aboutToShow();
    QCOMPARE(close->text(), QStringLiteral("Close Tab"));
    Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt-BR")});

    // Ctrl+W closes the tab in front, not the window.
    QTest::keyClick(host, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(host->tabs(), QList<BrowserWindow*>{first});
    QVERIFY(host->isVisible());
}

void WindowsTest::anAlertBringsItsTabToTheFront()
{
    BrowserWindow* background = registry().openWindow(Place::home());
    auto* host = qobject_cast<TabbedWindow*>(background->window());
    QVERIFY(QTest::qWaitForWindowActive(host));
    registry().openTab(Place::thisPC());
    QVERIFY(host->currentTab() != background);

    background->state()->setMessage(QStringLiteral("x: falhou"));
    QCOMPARE(host->currentTab(), background);
    background->state()->setMessage(std::nullopt);
}

void WindowsTest::iconChooserOffersOneFilterOfEveryReadableImage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("label");
    QTest::newRow("pt") << QStringLiteral("pt-BR") << QStringLiteral("Imagens (");
    QTest::newRow("en") << QStringLiteral("en-US") << QStringLiteral("Images (");
}

void WindowsTest::iconChooserOffersOneFilterOfEveryReadableImage()
{
    QFETCH(QString, language);
    QFETCH(QString, label);
    Lang::setPreferredLanguagesForTesting(QStringList{language});
    const QString filter = TarrowApp::iconImageFilter();
    Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt-BR")});
    QVERIFY2(filter.startsWith(label), qPrintable(filter));
    QVERIFY(filter.endsWith(QLatin1Char(')')));
    QCOMPARE(filter.count(QLatin1Char('(')), 1);
    const QStringList patterns = filter.mid(label.size()).chopped(1).split(QLatin1Char(' '));
    for (const QString& pattern : {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                   QStringLiteral("*.bmp"), QStringLiteral("*.gif")})
        QVERIFY2(patterns.contains(pattern), qPrintable(pattern));
}

void WindowsTest::iconChooserOpensInPicturesElseHome()
{
    const QString pictures = QDir::home().filePath(QStringLiteral("Imagens"));
    QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Imagens\"\n");
    dirs.close();
    QCOMPARE(TarrowApp::iconImageFolder(), QDir::homePath());
    QVERIFY(QDir().mkpath(pictures));
    QCOMPARE(TarrowApp::iconImageFolder(), pictures);
    QVERIFY(dirs.remove());
    QVERIFY(QDir(pictures).removeRecursively());
}

void WindowsTest::editCommandsGoToAFocusedTextFieldFirst()
{
    BrowserWindow* window = registry().openWindow(Place::folder(m_dir.filePath(QStringLiteral("dir"))));
    TarrowState* state = window->state();
    QVERIFY(QTest::qWaitForWindowActive(window->window()));
    QTRY_COMPARE(state->loading(), false);
    auto* field = new QLineEdit(QStringLiteral("typed text"), window);
    field->show();
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);

    MenuCommands::shared().selectAllAction()->trigger();
    QCOMPARE(field->selectedText(), QStringLiteral("typed text"));
    QVERIFY(state->selection().isEmpty());
    MenuCommands::shared().copyAction()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("typed text"));

    // With the field gone from focus the same command acts on the window's files.
    field->clearFocus();
    delete field;
    MenuCommands::shared().selectAllAction()->trigger();
    QCOMPARE(state->selection().size(), state->visibleItems().size());
    QVERIFY(!state->selection().isEmpty());
}

void WindowsTest::undoWithoutABrowserWindowLeavesTheStack()
{
    const QString from = m_dir.filePath(QStringLiteral("before.txt"));
    const QString to = m_dir.filePath(QStringLiteral("after.txt"));
    TestFiles::write(to);
    TarrowUndo::record(UndoAction::rename(from, to));

    MenuCommands::shared().undoAction()->trigger();
    QVERIFY(QFile::exists(to));

    registry().openWindow(Place::home());
    MenuCommands::shared().undoAction()->trigger();
    QVERIFY(QFile::exists(from));
    QVERIFY(!QFile::exists(to));
    QVERIFY(!newest()->state()->message());
}

void WindowsTest::viewModeEntryActsOnTheActiveWindow()
{
    BrowserWindow* first = registry().openWindow(Place::home());
    BrowserWindow* second = registry().openWindow(Place::home());
    QVERIFY(QTest::qWaitForWindowActive(second->window()));
    const ViewMode before = first->state()->viewMode();
    const QList<QAction*>& entries = MenuCommands::shared().viewModeActions();
    QCOMPARE(entries.size(), 5);
    QVERIFY(!entries.at(ViewMode::largeIcons)->isCheckable());
    QVERIFY(entries.at(ViewMode::largeIcons)->shortcut().isEmpty());
    entries.at(ViewMode::largeIcons)->trigger();
    QCOMPARE(second->state()->viewMode(), ViewMode(ViewMode::largeIcons));
    QCOMPARE(first->state()->viewMode(), before);
}

PELMORA_WIDGETS_TEST_MAIN(WindowsTest)
#include "tst_windows.moc"
