/*
 * Tests the window registry and what drives it: open requests turned into windows with a folder
 * and a selection, the first-window step and reopen, the socket channel that hands paths from a
 * second start to the running one, activation, cascading and the saved frame, and tabs as they are
 * opened, closed, switched, moved, dragged, dropped and merged. It also covers the Window menu,
 * the icon chooser, and menu commands routed to a focused text field or the active window. Every
 * window goes through the shared registry, reached as registry(); cleanup closes every top-level
 * widget and waits until the registry holds none, so each test starts without windows.
 * initTestCase sets Brazilian Portuguese and builds a fixture with a folder dir, its subfolder,
 * three files, and links to that subfolder and to one file.
 */
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/BrowserTabBar.h"
#include "app/BrowserWindow.h"
#include "app/IconImageDialog.h"
#include "app/MenuCommands.h"
#include "app/OpenRequestChannel.h"
#include "app/TabbedWindow.h"
#include "app/TarrowApp.h"
#include "app/TarrowDelegate.h"
#include "app/TarrowRoot.h"
#include "app/TarrowWindows.h"
#include "app/AddressBar.h"
#include "app/PlatformText.h"
#include "model/Formatters.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "model/TarrowUndo.h"
#include "model/UndoAction.h"
#include "platform/Paths.h"
#include "platform/Queues.h"
#include "platform/Settings.h"
#include "platform/WindowActivation.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWindow>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace {

TarrowWindows& registry()
{
    return TarrowWindows::shared();
}

BrowserWindow* newest()
{
    // The last registered window, or null when there is none; the tests take it as the one opened
    // last.
    return registry().windows().isEmpty() ? nullptr : registry().windows().constLast();
}

TabbedWindow* hostOf(BrowserWindow* tab)
{
    // A tab's top-level widget is its TabbedWindow; null when the top level is of another kind.
    return qobject_cast<TabbedWindow*>(tab->window());
}

// A top-level window with one tab per place, the first place's tab current.
TabbedWindow* openGroup(const QList<Place>& places)
{
    // The first place opens a new top-level window, and its activation is awaited so the tabs
    // opened next, given no window, join this one; null when it never becomes active.
    BrowserWindow* first = registry().openWindow(places.constFirst());
    TabbedWindow* host = hostOf(first);
    if (!QTest::qWaitForWindowActive(host))
        return nullptr;
    for (qsizetype i = 1; i < places.size(); ++i)
        registry().openTab(places.at(i));
    // Each openTab makes its new tab current, so the first tab is brought back to the front at the
    // end.
    host->setCurrentTab(first);
    return host;
}

// Drops `dragged` on `target` at `pos` as a drag from elsewhere would; true when it was taken.
bool dropOn(QWidget* target, const QPoint& pos, QMimeData* dragged)
{
    // Owns the data for the whole call, so it is freed on every return; the events only borrow it.
    const std::unique_ptr<QMimeData> data(dragged);
    QDragEnterEvent enter(pos, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // As with a real drag, data refused on entering is never dropped.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Drag data from elsewhere offering a tab's format, counting how often it is read: another
// process's data is read from that process, which may take its time or never answer.
class CraftedTabData : public QMimeData {
public:
    // The payload is returned whatever type is asked for, and reads counts each time it is asked.
    explicit CraftedTabData(QByteArray payload) : m_payload(std::move(payload)) {}
    QStringList formats() const override { return {u"application/x-pelmora-tab"_s}; }
    // Answers from the format list alone, without reading the data.
    bool hasFormat(const QString& type) const override { return formats().contains(type); }
    // mutable because retrieveData is const and still counts the read.
    mutable int reads = 0;

protected:
    QVariant retrieveData(const QString&, QMetaType) const override
    {
        ++reads;
        return m_payload;
    }

private:
    QByteArray m_payload;
};

QMenu* windowMenu(TabbedWindow* host)
{
    // The Window menu is the menu bar's last entry, as windowMenuTexts checks.
    return host->menuBar()->actions().constLast()->menu();
}

// A window that is not a browser window, standing in for a properties window or a panel.
std::unique_ptr<QWidget> showOtherWindow()
{
    // Shown and activated so it takes the key status from any browser window; owned by the caller,
    // so it closes when the test's scope ends.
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
    void openRequestsOpenNoMoreWindowsThanTheBudget();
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
    void movingATabToANewWindowKeepsItsModel();
    void draggingATabOffTheBarGivesItAWindow();
    void aTabDroppedOnABarJoinsItAtTheDropPoint_data();
    void aTabDroppedOnABarJoinsItAtTheDropPoint();
    void aWindowWhoseLastTabLeavesClosesAndHandsOnItsFrame();
    void onlyTabsOfThisProcessAreTaken();
    void anAlertMovesWithItsTab();
    void theKeysGoToTheContentAfterTheAddressBarAndATabSwitch();
    void mergeAllWindowsGathersEveryTabInOrder();
    void windowEntriesAreEnabledWhereTheyCanAct();
    void windowMenuTexts_data();
    void windowMenuTexts();
    void iconChooserOffersOneFilterOfEveryReadableImage_data();
    void iconChooserOffersOneFilterOfEveryReadableImage();
    void iconChooserOpensInPicturesElseHome();
    void iconChooserSpeaksTheWindowsLanguage();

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
    // The trailing slash makes sub a folder; the three files are the items the open requests
    // select.
    TestFiles::createFiles(m_dir.path(), {{u"dir/sub/"_s}, {u"dir/f.txt"_s}, {u"dir/g.txt"_s}, {u"dir/h.txt"_s}});
    // Links made after their targets: one to the subfolder, one to f.txt.
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("dir/sub")), m_dir.filePath(QStringLiteral("linkToFolder"))));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("dir/f.txt")), m_dir.filePath(QStringLiteral("linkToFile"))));
}

void WindowsTest::cleanup()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    QTRY_VERIFY(registry().windows().isEmpty());
    // Delivers deferred deletions, so the closed windows are destroyed before the next test
    // starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WindowsTest::openDecision_data()
{
    // folder is where the window goes and selected the item selected in it, both relative to the
    // fixture; an empty value stands for the fixture folder itself or for no selection.
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("selected");

    QTest::newRow("folder") << "dir" << "dir" << "";
    QTest::newRow("file") << "dir/f.txt" << "dir" << "dir/f.txt";
    // A link to a folder opens that link's path, not dir/sub.
    QTest::newRow("link to a folder keeps the link") << "linkToFolder" << "linkToFolder" << "";
    // A link to a file opens in the fixture folder that holds the link, with the link selected.
    QTest::newRow("link to a file") << "linkToFile" << "" << "linkToFile";
    // A missing item still opens its folder and is still the selection.
    QTest::newRow("missing item") << "dir/gone" << "dir" << "dir/gone";
    QTest::newRow("trailing slash") << "dir/" << "dir" << "";
    // A file URL opens the same as the plain path.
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

    // Relative arguments are resolved against the current folder, set here to the fixture.
    QDir::setCurrent(m_dir.path());
    // Each argument gives one path; an open request with paths opens windows for them.
    const QStringList paths = TarrowApp::openRequestPaths({argument});
    QCOMPARE(paths.size(), 1);
    TarrowDelegate delegate;
    delegate.open(paths);

    QVERIFY(delegate.openedByURL());
    QCOMPARE(registry().windows().size(), 1);
    TarrowState* state = newest()->state();
    QCOMPARE(state->place(), Place::folder(inFixture(folder)));
    const QSet<QString> expected = selected.isEmpty() ? QSet<QString>() : QSet<QString>{inFixture(selected)};
    // The listing is awaited before comparing the selection, which must hold once loading is over.
    QTRY_COMPARE(state->loading(), false);
    QTRY_COMPARE(state->selection(), expected);
}

void WindowsTest::threeFilesOfOneFolderOpenThreeWindows()
{
    TarrowDelegate delegate;
    const QStringList files = {m_dir.filePath(QStringLiteral("dir/f.txt")), m_dir.filePath(QStringLiteral("dir/g.txt")),
                               m_dir.filePath(QStringLiteral("dir/h.txt"))};
    // Three files of one folder open three windows, not one window with three items selected.
    delegate.open(files);
    QCOMPARE(registry().windows().size(), 3);
    for (int i = 0; i < 3; ++i) {
        TarrowState* state = registry().windows().at(i)->state();
        QCOMPARE(state->place(), Place::folder(Paths::canonical(m_dir.filePath(QStringLiteral("dir")))));
        // Window i selects file i, so the registry keeps the windows in request order.
        QTRY_COMPARE(state->selection(), QSet<QString>{files.at(i)});
    }
}

// Requests handed over by later starts, any number of them, each of any length, open no more
// new windows than the budget allows; the budget comes back with time.
void WindowsTest::openRequestsOpenNoMoreWindowsThanTheBudget()
{
    // The delegate reads the time from this lambda, so the test moves the clock itself.
    auto now = std::chrono::steady_clock::now();
    TarrowDelegate delegate([&now] { return now; });
    const QString file = m_dir.filePath(u"dir/f.txt"_s);
    // kWindows - 1 windows from the first request; of the three in the next, only one opens, which
    // spends the budget.
    delegate.open(QStringList(WindowBudget::kWindows - 1, file));
    delegate.open({file, file, file});
    QCOMPARE(registry().windows().size(), WindowBudget::kWindows);
    // After one kPeriod the budget is back, and a new request opens a window again.
    now += WindowBudget::kPeriod;
    delegate.open({file});
    QCOMPARE(registry().windows().size(), WindowBudget::kWindows + 1);
}

// The platform's window selected the item 0.3 s after opening, and a listing that finished
// later emptied the selection again. The first listing carries the item now.
void WindowsTest::selectionSurvivesASlowFirstListing()
{
    // Hold every listing thread until the delayed selection has happened.
    QSemaphore gate;
    // One blocked task per listing thread holds them all, so no listing can end before the check
    // below.
    const int threads = Queues::listing().maxThreadCount();
    for (int i = 0; i < threads; ++i)
        Queues::listing().start([&gate] { gate.acquire(); });
    // A failed check below must not leave the threads waiting on a gate that is gone.
    auto openGate = qScopeGuard([&gate, threads] { gate.release(threads); });

    const QString file = m_dir.filePath(QStringLiteral("dir/g.txt"));
    // Opens dir with g.txt to be selected.
    TarrowState* state = registry().openWindow(Place::folder(m_dir.filePath(QStringLiteral("dir"))), file)->state();
    QTRY_COMPARE(state->selection(), QSet<QString>{file});
    // The selection has arrived while the listing is still held.
    QVERIFY(state->loading());

    // Dismissed before releasing by hand, so the threads are not released twice.
    openGate.dismiss();
    gate.release(threads);
    QTRY_COMPARE(state->loading(), false);
    // The listing that ends later keeps the selection it carries.
    QCOMPARE(state->selection(), QSet<QString>{file});
}

void WindowsTest::firstWindowStep_data()
{
    QTest::addColumn<bool>("openRequest");
    QTest::addColumn<bool>("windowExists");
    QTest::addColumn<int>("expectedWindows");
    // Each row ends with exactly one window: the step opens home only when neither a request nor a
    // window came before it.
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
    // Launching starts the step, which opens its window only after kFirstWindowDelayMs.
    delegate.applicationDidFinishLaunching();
    if (openRequest)
        delegate.open({m_dir.filePath(QStringLiteral("dir"))});
    if (windowExists)
        registry().openWindow(Place::thisPC());
    // Recorded before the delay passes: 0 in the first row shows the home window comes from the
    // delayed step, not from launching.
    const int before = registry().windows().size();
    // Waits past the delay with a margin of 200 ms before counting.
    QTRY_VERIFY(clock.elapsed() > TarrowDelegate::kFirstWindowDelayMs + 200);
    QCOMPARE(registry().windows().size(), expectedWindows);
    if (!openRequest && !windowExists) {
        QCOMPARE(before, 0);
        QCOMPARE(newest()->state()->place(), Place::home());
        // "Início" is the home page's title in Portuguese.
        QCOMPARE(newest()->window()->windowTitle(), QStringLiteral("Início"));
    }
}

void WindowsTest::reopen()
{
    TarrowDelegate delegate;
    // With windows showing, reopen opens nothing; with none it opens home. The answer is true in
    // both cases.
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
    // The signal carries the paths and the startup id as sent.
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
    // Runs the real executable beside the test folder; the test is skipped when it is not built.
    const QString pelmora = QCoreApplication::applicationDirPath() + QStringLiteral("/../pelmora");
    if (!QFile::exists(pelmora))
        QSKIP("the pelmora executable is not built");
    OpenRequestChannel channel;
    QVERIFY(channel.listen());
    QSignalSpy received(&channel, &OpenRequestChannel::received);
    QProcess second;
    // The working folder is the fixture, so the relative "dir/" names the fixture's dir.
    second.setWorkingDirectory(m_dir.path());
    // The launcher's startup id goes with the request, for the window that comes up.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher-7_TIME42"));
    // The token is removed so only DESKTOP_STARTUP_ID supplies the id that goes with the request.
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    second.setProcessEnvironment(environment);
    second.start(pelmora, {QStringLiteral("dir/")});
    QTRY_COMPARE(received.size(), 1);
    // The relative "dir/" arrives as the canonical absolute path, without the slash.
    QCOMPARE(received.at(0).at(0).toStringList(), QStringList{Paths::canonical(m_dir.filePath(QStringLiteral("dir")))});
    QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("launcher-7_TIME42"));
    // Having handed over, the second start ends by itself with code 0.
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
    // The refusal reaches the sender as false, and nothing is received.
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
    // The first window is the one used last, now minimized behind another window.
    first->window()->showMinimized();
    // The request brings back and restores the last used window, not the newest one.
    registry().bringToFront("launcher-7_TIME42");
    QVERIFY(QTest::qWaitForWindowActive(first->window()));
    QVERIFY(!first->window()->isMinimized());
}

void WindowsTest::startupIdTimestamp_data()
{
    // The time is the number after the last "_TIME"; no marker, a non-numeric value or an empty id
    // gives 0.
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
    // No window, so no active state.
    QVERIFY(registry().active() == nullptr);
    BrowserWindow* first = registry().openWindow(Place::home());
    QVERIFY(QTest::qWaitForWindowActive(first->window()));
    BrowserWindow* second = registry().openWindow(Place::thisPC());
    QVERIFY(QTest::qWaitForWindowActive(second->window()));
    // The window opened and activated last is active.
    QCOMPARE(registry().active(), second->state());

    first->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(first->window()));
    QCOMPARE(registry().active(), first->state());

    // Another kind of window in front: the most recently active browser window.
    auto other = showOtherWindow();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    // With another kind of window in front there is no key browser window, yet active stays with
    // the last browser window that had the key.
    QCOMPARE(registry().keyWindow(), nullptr);
    QCOMPARE(registry().active(), first->state());

    first->window()->close();
    // A closed window leaves the registry at once, and active passes to the one left.
    QCOMPARE(registry().windows(), QList<BrowserWindow*>{second});
    QCOMPARE(registry().active(), second->state());
}

void WindowsTest::cascadeFromTheKeyBrowserWindowOnly()
{
    BrowserWindow* first = registry().openWindow(Place::home());
    QWidget* firstHost = first->window();
    QVERIFY(QTest::qWaitForWindowActive(firstHost));
    // A first window takes the default size and has the least size as its minimum.
    QCOMPARE(firstHost->size(), QSize(TarrowWindows::kWidth, TarrowWindows::kHeight));
    QCOMPARE(firstHost->minimumSize(), QSize(TarrowWindows::kMinimumWidth, TarrowWindows::kMinimumHeight));

    BrowserWindow* second = registry().openWindow(Place::home());
    // The next window opens 26 pixels right and down from the key window, with the same size.
    QCOMPARE(second->window()->pos(), firstHost->pos() + QPoint(26, 26));
    QCOMPARE(second->window()->size(), firstHost->size());

    // With a properties window in front there is nothing to cascade from.
    auto other = showOtherWindow();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    BrowserWindow* third = registry().openWindow(Place::home());
    // With no browser window key there is nothing to cascade from, so the third is not stepped
    // from the second.
    QVERIFY(third->window()->pos() != second->window()->pos() + QPoint(26, 26));
}

// Activation arrives later than the windows of one request are placed: each still steps from
// the one opened just before it, also when the first of them had nothing to cascade from.
void WindowsTest::windowsOfOneRequestStepEachFromTheLast()
{
    TarrowDelegate delegate;
    const QString folder = m_dir.filePath(QStringLiteral("dir"));
    // Three files open three windows in one call, before any of them has been activated.
    delegate.open({folder + QStringLiteral("/f.txt"), folder + QStringLiteral("/g.txt"), folder + QStringLiteral("/h.txt")});
    QCOMPARE(registry().windows().size(), 3);
    QList<QWidget*> hosts;
    for (BrowserWindow* window : registry().windows())
        hosts.append(window->window());
    const QPoint first = hosts.at(0)->pos();
    QCOMPARE(hosts.at(1)->pos(), first + QPoint(26, 26));
    // Each steps 26 pixels from the one before: offsets 0, 26 and 52 from the first.
    QCOMPARE(hosts.at(2)->pos(), first + QPoint(52, 52));

    // Once an activation has arrived, the key window is the one to step from again.
    hosts.at(1)->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(hosts.at(1)));
    // Waits until the application itself reports the second as active.
    QTRY_COMPARE(QApplication::activeWindow(), hosts.at(1));
    BrowserWindow* fourth = registry().openWindow(Place::home());
    // Once activated, the key window is the base again: the fourth steps from the second.
    QCOMPARE(fourth->window()->pos(), hosts.at(1)->pos() + QPoint(26, 26));
}

void WindowsTest::onlyTheFirstWindowSavesItsFrame()
{
    // No frame saved beforehand, so the first window becomes the holder of the saved frame.
    Settings::remove(QStringLiteral("TarrowMain"));
    BrowserWindow* first = registry().openWindow(Place::home());
    QWidget* firstHost = first->window();
    QVERIFY(QTest::qWaitForWindowActive(firstHost));
    BrowserWindow* second = registry().openWindow(Place::home());
    QWidget* secondHost = second->window();

    firstHost->move(40, 50);
    // A move of the holder is saved, though not at once, hence QTRY.
    QTRY_COMPARE(Settings::value(QStringLiteral("TarrowMain")).toByteArray(), firstHost->saveGeometry());
    const QByteArray saved = firstHost->saveGeometry();

    // The holder writes at once when it closes; the second window is no holder.
    secondHost->move(300, 310);
    secondHost->close();
    // The second window's move and close leave the saved frame as the first saved it.
    QCOMPARE(Settings::value(QStringLiteral("TarrowMain")).toByteArray(), saved);

    // A window opened while another kind of window is key takes the saved frame.
    auto other = showOtherWindow();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    BrowserWindow* third = registry().openWindow(Place::home());
    // With another kind of window key there is nothing to cascade from, so the third takes the
    // saved frame's position.
    QCOMPARE(third->window()->pos(), firstHost->pos());
}

void WindowsTest::titleFollowsThePlace()
{
    BrowserWindow* window = registry().openWindow(Place::home());
    // The title is the place's title, changing with each go.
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
    // The child named after the region, found by object name.
    QWidget* asking = first->findChild<QWidget*>(region);
    QVERIFY(asking);
    const QString folder = Paths::canonical(m_dir.filePath(QStringLiteral("dir")));
    // Invoked by name, as that region would do on its own request.
    QVERIFY(QMetaObject::invokeMethod(asking, "openInNewWindowRequested", Q_ARG(QString, folder)));
    QCOMPARE(registry().windows().size(), 2);
    QVERIFY(newest() != first);
    QCOMPARE(newest()->state()->place(), Place::folder(folder));
    // The asking window stays where it was; only the new window goes to the folder.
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
    // With a window in front, the new tab joins it, becomes current and active, and the bar
    // appears for two tabs.
    QCOMPARE(tab->window(), host);
    QCOMPARE(host->tabs().size(), 2);
    QCOMPARE(host->currentTab(), tab);
    QVERIFY(host->tabBar()->isVisible());
    QCOMPARE(tab->state()->place(), Place::home());
    QCOMPARE(registry().active(), tab->state());
    // Each tab has its own state, even at the same place.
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

    // With two tabs the close command closes only the current one; the window stays.
    MenuCommands::shared().closeWindowAction()->trigger();
    QCOMPARE(registry().windows(), QList<BrowserWindow*>{first});
    QVERIFY(host->isVisible());
    QVERIFY(tab != nullptr);

    MenuCommands::shared().closeWindowAction()->trigger();
    QVERIFY(registry().windows().isEmpty());
    // Closing the last tab removes it from the registry at once; the window itself is deleted
    // later, as the guarded pointer shows.
    QTRY_VERIFY(host.isNull());
}

void WindowsTest::tabKeys_data()
{
    // current and expected are tab indexes among three tabs: home, this computer and the gallery.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expected");
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1 << 2;
    // Ctrl+Tab wraps from the last tab to the first.
    QTest::newRow("Ctrl+Tab goes round") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier) << 2 << 0;
    // Ctrl+Shift+Tab arrives as Backtab with both modifiers.
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << (Qt::ControlModifier | Qt::ShiftModifier) << 1 << 0;
    // Backwards it wraps from the first to the last.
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
    // Set through the tab bar, so the host's current tab follows the bar.
    host->tabBar()->setCurrentIndex(current);

    QTest::keyClick(host, Qt::Key(key), modifiers);
    QCOMPARE(host->currentTab(), tabs.at(expected));
    // The active state follows the tab switched to.
    QCOMPARE(registry().active(), tabs.at(expected)->state());
}

void WindowsTest::closeEntryNamesTheTabWhenThereAreSeveral()
{
    BrowserWindow* first = registry().openWindow(Place::home());
    auto* host = qobject_cast<TabbedWindow*>(first->window());
    QVERIFY(QTest::qWaitForWindowActive(host));
    // The File menu is the menu bar's first entry.
    QMenu* fileMenu = host->menuBar()->actions().constFirst()->menu();
    QAction* close = MenuCommands::shared().closeWindowAction();
    // Emitting aboutToShow by hand updates the entry's text without opening the menu.
    Q_EMIT fileMenu->aboutToShow();
    QCOMPARE(close->text(), QStringLiteral("Fechar janela"));
    registry().openTab(Place::thisPC());
    Q_EMIT fileMenu->aboutToShow();
    QCOMPARE(close->text(), QStringLiteral("Fechar aba"));

    Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("en-US")});
    Q_EMIT fileMenu->aboutToShow();
    QCOMPARE(close->text(), QStringLiteral("Close Tab"));
    // Set back since cleanup does not reset the language.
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

    // A message on a tab in the background brings that tab to the front.
    background->state()->setMessage(QStringLiteral("x: falhou"));
    QCOMPARE(host->currentTab(), background);
    // Cleared so no alert is left for cleanup.
    background->state()->setMessage(std::nullopt);
}

// The tab keeps its model, and with it the place, history, selection and a rename under way.
void WindowsTest::movingATabToANewWindowKeepsItsModel()
{
    const QString folder = Paths::canonical(m_dir.filePath(u"dir"_s));
    // Three tabs; the middle one moves.
    TabbedWindow* source = openGroup({Place::home(), Place::home(), Place::thisPC()});
    QVERIFY(source);
    BrowserWindow* moving = source->tabs().at(1);
    source->setCurrentTab(moving);
    const QPointer<TarrowState> state = moving->state();
    // Going from home to dir puts home on the back list, which the moved tab must keep.
    state->go(Place::folder(folder));
    QTRY_VERIFY(!state->loading());
    state->setSelection({folder + u"/f.txt"_s});
    state->startRename();
    QVERIFY(state->renaming());
    // The rename field inside the tab has the focus before the move.
    QTRY_VERIFY(moving->isAncestorOf(qobject_cast<QLineEdit*>(QApplication::focusWidget())));

    MenuCommands::shared().moveTabToNewWindowAction()->trigger();
    TabbedWindow* moved = hostOf(moving);
    QVERIFY(moved != source);
    // The registry lists top-level windows in the order they were made: source, then the new one.
    QCOMPARE(registry().topLevelWindows(), (QList<TabbedWindow*>{source, moved}));
    QCOMPARE(moved->tabs(), QList<BrowserWindow*>{moving});
    QCOMPARE(source->tabs().size(), 2);
    // Three tabs in all: none lost or added by the move.
    QCOMPARE(registry().windows().size(), 3);
    QCOMPARE(moving->state(), state.data());
    QCOMPARE(state->place(), Place::folder(folder));
    QCOMPARE(state->back(), QList<Place>{Place::home()});
    QCOMPARE(state->selection(), QSet<QString>{folder + u"/f.txt"_s});
    // The new window steps 26 pixels from the source.
    QCOMPARE(moved->pos(), source->pos() + QPoint(26, 26));
    QVERIFY(QTest::qWaitForWindowActive(moved));
    QCOMPARE(registry().active(), state.data());

    // The rename goes on in the new window, its field given the focus again.
    QTRY_VERIFY(moving->isAncestorOf(qobject_cast<QLineEdit*>(QApplication::focusWidget())));
    QVERIFY(state->renaming());
    QCOMPARE(state->renaming()->id, folder + u"/f.txt"_s);

    // Each title follows its own window's tab.
    QCOMPARE(moved->windowTitle(), u"dir"_s);
    QCOMPARE(source->windowTitle(), source->currentTab()->title());
    const QString sourceTitle = source->windowTitle();
    // The rename is ended before navigating, so only the title change is checked.
    state->setRenaming(std::nullopt);
    state->go(Place::folder(folder + u"/sub"_s));
    QCOMPARE(moved->windowTitle(), u"sub"_s);
    // The source's title stays with its own current tab.
    QCOMPARE(source->windowTitle(), sourceTitle);
}

// A tab pulled off the bar, further than the drag distance, becomes a window of its own. The
// drag ends at once when no window takes it, as offscreen, so this is the drop over nothing.
void WindowsTest::draggingATabOffTheBarGivesItAWindow()
{
    TabbedWindow* source = openGroup({Place::home(), Place::thisPC()});
    QVERIFY(source);
    BrowserTabBar* bar = source->tabBar();
    QVERIFY(bar->isVisible());
    BrowserWindow* dragged = source->tabs().at(1);
    const QPoint start = bar->tabRect(1).center();
    // Press, a small move, then a move below the bar by three drag distances, far enough to leave
    // the bar.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(bar, start + QPoint(0, 2));
    QTest::mouseMove(bar, QPoint(start.x(), bar->height() + 3 * QApplication::startDragDistance()));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(start.x(), bar->height() + 3 * QApplication::startDragDistance()));

    QTRY_COMPARE(registry().topLevelWindows().size(), 2);
    TabbedWindow* own = hostOf(dragged);
    QVERIFY(own != source);
    QCOMPARE(own->tabs(), QList<BrowserWindow*>{dragged});
    QCOMPARE(source->tabs().size(), 1);
    // Left with one tab, the source's bar hides.
    QVERIFY(!bar->isVisible());
    QVERIFY(own->isVisible());
    QCOMPARE(own->windowTitle(), dragged->title());

    // A move that stays near the bar only slides the tab.
    TabbedWindow* group = openGroup({Place::home(), Place::thisPC()});
    QVERIFY(group);
    const QPoint inside = group->tabBar()->tabRect(1).center();
    QTest::mousePress(group->tabBar(), Qt::LeftButton, Qt::NoModifier, inside);
    // Half the bar's height down stays near the bar, so the tab only slides and no window is made.
    QTest::mouseMove(group->tabBar(), inside + QPoint(0, group->tabBar()->height() / 2));
    QTest::mouseRelease(group->tabBar(), Qt::LeftButton, Qt::NoModifier, inside + QPoint(0, group->tabBar()->height() / 2));
    QCOMPARE(group->tabs().size(), 2);
    QCOMPARE(registry().topLevelWindows().size(), 3);

    // Let go by the screen's corner, the tab's window is moved in to show whole where it can.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    BrowserWindow* cornered = group->tabs().at(1);
    // Placed near the bottom right corner, the new window is moved in so its position lies within
    // the available area and left of that corner.
    registry().moveTabToNewWindow(cornered, area.bottomRight() - QPoint(5, 5));
    QVERIFY(hostOf(cornered) != group);
    QVERIFY(area.contains(hostOf(cornered)->pos()));
    QVERIFY(hostOf(cornered)->pos().x() < area.right() - 5);
}

void WindowsTest::aTabDroppedOnABarJoinsItAtTheDropPoint_data()
{
    QTest::addColumn<bool>("fromOwnBar");
    QTest::addColumn<int>("overTab");
    QTest::addColumn<bool>("rightHalf");
    QTest::addColumn<QList<int>>("order");
    // The order of the target's tabs after the drop, by their first index; -1 is the dropped one.
    QTest::newRow("left of the first") << false << 0 << false << QList<int>{-1, 0, 1, 2};
    QTest::newRow("right half of the first") << false << 0 << true << QList<int>{0, -1, 1, 2};
    QTest::newRow("left of the middle") << false << 1 << false << QList<int>{0, -1, 1, 2};
    QTest::newRow("right of the last") << false << 2 << true << QList<int>{0, 1, 2, -1};
    // From the target's own bar, the first tab let go right of the last goes to the end.
    QTest::newRow("own bar, first to the end") << true << 2 << true << QList<int>{1, 2, 0};
    // The last tab let go left of the first goes to the front.
    QTest::newRow("own bar, last to the front") << true << 0 << false << QList<int>{2, 0, 1};
}

void WindowsTest::aTabDroppedOnABarJoinsItAtTheDropPoint()
{
    QFETCH(bool, fromOwnBar);
    QFETCH(int, overTab);
    QFETCH(bool, rightHalf);
    QFETCH(QList<int>, order);
    TabbedWindow* target = openGroup({Place::home(), Place::thisPC(), Place::gallery()});
    QVERIFY(target);
    const QList<BrowserWindow*> before = target->tabs();
    TabbedWindow* other = openGroup({Place::home(), Place::thisPC()});
    QVERIFY(other);
    // From the target's own bar, the dropped tab is the last one when dropping over the first,
    // else the first; from the other window, its second tab.
    BrowserWindow* dropped = fromOwnBar ? before.at(overTab == 0 ? 2 : 0) : other->tabs().at(1);
    const QPointer<TarrowState> state = dropped->state();

    const QRect face = target->tabBar()->tabRect(overTab);
    // Two pixels in from the chosen edge of the tab under the drop, at its vertical centre.
    const QPoint pos(rightHalf ? face.right() - 2 : face.left() + 2, face.center().y());
    QVERIFY(dropOn(target->tabBar(), pos, BrowserTabBar::dragData(dropped)));

    QList<BrowserWindow*> expected;
    for (const int index : order)
        expected.append(index < 0 ? dropped : before.at(index));
    QCOMPARE(target->tabs(), expected);
    QCOMPARE(target->currentTab(), dropped);
    QCOMPARE(target->windowTitle(), dropped->title());
    // The dropped tab keeps its state object.
    QCOMPARE(dropped->state(), state.data());
    // The other window loses a tab only when the dropped one came from it.
    QCOMPARE(other->tabs().size(), fromOwnBar ? 2 : 1);
    QCOMPARE(registry().topLevelWindows().size(), 2);
    // Five tabs in all, none lost or made by the drop.
    QCOMPARE(registry().windows().size(), 5);
}

// Dropped on a window whose bar is hidden, on its menu bar, the last tab of a window joins it;
// the window left empty closes, and the saved frame's name goes with its tab.
void WindowsTest::aWindowWhoseLastTabLeavesClosesAndHandsOnItsFrame()
{
    Settings::remove(u"TarrowMain"_s);
    // The first window opened with no saved frame is its holder.
    BrowserWindow* leaving = registry().openWindow(Place::home());
    QPointer<TabbedWindow> holder = hostOf(leaving);
    QVERIFY(QTest::qWaitForWindowActive(holder));
    BrowserWindow* staying = registry().openWindow(Place::thisPC());
    TabbedWindow* target = hostOf(staying);
    QVERIFY(QTest::qWaitForWindowActive(target));
    // The target has one tab, so its bar is hidden; the drop goes to its menu bar instead.
    QVERIFY(!target->tabBar()->isVisible());

    QVERIFY(dropOn(target->menuBar(), target->menuBar()->rect().center(), BrowserTabBar::dragData(leaving)));
    QCOMPARE(target->tabs(), (QList<BrowserWindow*>{staying, leaving}));
    QTRY_VERIFY(holder.isNull());
    QCOMPARE(registry().topLevelWindows(), QList<TabbedWindow*>{target});
    QVERIFY(target->isVisible());
    // The window left empty closes, and the target, now holding the moved tab, holds the saved
    // frame and writes it.
    QCOMPARE(Settings::value(u"TarrowMain"_s).toByteArray(), target->saveGeometry());

    target->move(target->pos() + QPoint(15, 25));
    // Later moves of the target are saved as well.
    QTRY_COMPARE(Settings::value(u"TarrowMain"_s).toByteArray(), target->saveGeometry());
}

// A tab drag names a tab by the identity of its object: only a tab of this process that the
// registry knows moves; anything else is refused or ignored.
void WindowsTest::onlyTabsOfThisProcessAreTaken()
{
    TabbedWindow* target = openGroup({Place::home(), Place::thisPC()});
    QVERIFY(target);
    const QList<BrowserWindow*> before = target->tabs();
    const QPoint pos = target->tabBar()->tabRect(0).center();

    const std::unique_ptr<QMimeData> own(BrowserTabBar::dragData(before.at(1)));
    // Data made here names its tab by object identity and resolves back to it.
    QCOMPARE(BrowserTabBar::draggedTab(own.get()), static_cast<QObject*>(before.at(1)));
    // Data from another process is refused unread, whatever it names: this process's id with
    // a tab's identity, no identity, or a payload of 16 MB.
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    // This process's id with the tab's address, this id with 0, and a 16 MB payload.
    for (const QByteArray& payload : {pid + ' ' + QByteArray::number(quintptr(before.at(1))), pid + " 0", QByteArray(16 << 20, '7')}) {
        // Each payload is offered both to the tab bar and to the menu bar.
        for (QWidget* over : {static_cast<QWidget*>(target->tabBar()), static_cast<QWidget*>(target->menuBar())}) {
            auto* foreign = new CraftedTabData(payload);
            QVERIFY(!BrowserTabBar::draggedTab(foreign));
            // The count is read before the data is deleted at the end of each pass.
            const int* reads = &foreign->reads;
            QDragEnterEvent enter(pos, Qt::MoveAction, foreign, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(over, &enter);
            QVERIFY(!enter.isAccepted());
            QDropEvent drop(QPointF(pos), Qt::MoveAction, foreign, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(over, &drop);
            QVERIFY(!drop.isAccepted());
            // Refused without a single read, so a slow or silent sender cannot hold the window.
            QCOMPARE(*reads, 0);
            delete foreign;
        }
    }

    // An object that is no tab, or a tab closed while it was dragged, is refused as well.
    QObject notATab;
    // An object that is no tab is refused.
    QVERIFY(!dropOn(target->tabBar(), pos, BrowserTabBar::dragData(&notATab)));
    BrowserWindow* closing = registry().openWindow(Place::thisPC());
    // The data is made before its tab closes; afterwards it resolves to nothing.
    const std::unique_ptr<QMimeData> closed(BrowserTabBar::dragData(closing));
    hostOf(closing)->close();
    QTRY_VERIFY(!registry().windows().contains(closing));
    QVERIFY(!BrowserTabBar::draggedTab(closed.get()));
    QCOMPARE(target->tabs(), before);
    // Nothing moved: the target still has its two tabs, the only windows left.
    QCOMPARE(registry().windows().size(), 2);
}

// Windows merged while one shows an alert: the alert goes with its tab and shows over the
// merged window, its tab in front; closing that window leaves no alert behind.
void WindowsTest::anAlertMovesWithItsTab()
{
    TabbedWindow* target = openGroup({Place::home(), Place::thisPC()});
    QVERIFY(target);
    BrowserWindow* alerting = registry().openWindow(Place::home());
    const QPointer<TabbedWindow> left = hostOf(alerting);
    QVERIFY(QTest::qWaitForWindowActive(left));
    alerting->state()->setMessage(u"x: falhou"_s);
    // The alerting tab's root holds its message box.
    auto* root = alerting->findChild<TarrowRoot*>();
    QVERIFY(root->messageAlert());
    QTRY_VERIFY(root->messageAlert()->isVisible());
    // Brought to the front so the merge gathers the tabs into the target.
    target->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(target));

    MenuCommands::shared().mergeAllWindowsAction()->trigger();
    QCOMPARE(registry().topLevelWindows(), QList<TabbedWindow*>{target});
    QCOMPARE(target->tabs().size(), 3);
    QTRY_VERIFY(left.isNull());
    const QPointer<QMessageBox> box = root->messageAlert();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    // The box now belongs to the merged window.
    QCOMPARE(box->windowHandle()->transientParent(), target->windowHandle());
    QCOMPARE(box->text(), u"x: falhou"_s);
    // Its tab is brought to the front, and its message is kept.
    QCOMPARE(target->currentTab(), alerting);
    QCOMPARE(alerting->state()->message(), std::optional<QString>(u"x: falhou"_s));

    target->close();
    // Closing the merged window destroys the alert.
    QTRY_VERIFY(box.isNull());
}

// After a path typed in the address bar, and after switching back to a tab, the keys go to the
// content view: the arrow keys move through the items without a click first.
void WindowsTest::theKeysGoToTheContentAfterTheAddressBarAndATabSwitch()
{
    const QString folder = Paths::canonical(m_dir.filePath(u"dir"_s));
    BrowserWindow* window = registry().openWindow(Place::home());
    TabbedWindow* host = hostOf(window);
    QVERIFY(QTest::qWaitForWindowActive(host));
    auto* bar = window->findChild<AddressBar*>();
    bar->startEditing();
    QTRY_VERIFY(bar->field()->hasFocus());
    bar->field()->setText(folder);
    // Keys are sent to the window's handle, as the system delivers them, not to any one widget.
    QTest::keyClick(host->windowHandle(), Qt::Key_Return);
    QCOMPARE(window->state()->place(), Place::folder(folder));
    QTRY_VERIFY(!window->state()->loading());
    // The focus must be an item view inside this tab.
    const auto contentHasFocus = [window] {
        QWidget* focused = QApplication::focusWidget();
        return qobject_cast<QAbstractItemView*>(focused) && window->isAncestorOf(focused);
    };
    QTRY_VERIFY(contentHasFocus());
    QTest::keyClick(host->windowHandle(), Qt::Key_Down);
    // Down with no click first selects one item.
    QCOMPARE(window->state()->selection().size(), 1);

    // A new tab, then back to the first with Ctrl+Tab.
    registry().openTab(Place::home());
    QVERIFY(host->currentTab() != window);
    // A short wait before switching back.
    QTest::qWait(20);
    // With two tabs, Ctrl+Tab from the second wraps to the first.
    QTest::keyClick(host->windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(host->currentTab(), window);
    QTRY_VERIFY(contentHasFocus());
    const QSet<QString> before = window->state()->selection();
    QTest::keyClick(host->windowHandle(), Qt::Key_End);
    // End moves the selection, so the view took the key.
    QVERIFY(window->state()->selection() != before);
}

// The front window keeps its tabs first and its tab in front; the others follow in the order
// their windows were opened, each window's tabs in their own order.
void WindowsTest::mergeAllWindowsGathersEveryTabInOrder()
{
    TabbedWindow* a = openGroup({Place::home(), Place::thisPC()});
    QVERIFY(a);
    TabbedWindow* b = openGroup({Place::home(), Place::gallery()});
    QVERIFY(b);
    TabbedWindow* c = openGroup({Place::thisPC(), Place::home()});
    QVERIFY(c);
    // Tabs by index: a's are 0 and 1, b's 2 and 3, c's 4 and 5.
    const QList<BrowserWindow*> all = a->tabs() + b->tabs() + c->tabs();
    QList<TarrowState*> states;
    for (BrowserWindow* tab : all)
        states.append(tab->state());
    // b's second tab is made current and b the front window.
    BrowserWindow* front = b->tabs().at(1);
    b->setCurrentTab(front);
    b->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(b));
    const QPointer<TabbedWindow> gone1 = a;
    const QPointer<TabbedWindow> gone2 = c;

    MenuCommands::shared().mergeAllWindowsAction()->trigger();
    QCOMPARE(registry().topLevelWindows(), QList<TabbedWindow*>{b});
    // b's tabs first, then a's and c's in the order their windows opened, each in its own order.
    QCOMPARE(b->tabs(), (QList<BrowserWindow*>{all.at(2), all.at(3), all.at(0), all.at(1), all.at(4), all.at(5)}));
    QCOMPARE(b->currentTab(), front);
    QCOMPARE(b->windowTitle(), front->title());
    QTRY_VERIFY(gone1.isNull() && gone2.isNull());
    QCOMPARE(registry().windows().size(), 6);
    // Every tab keeps its state object.
    for (qsizetype i = 0; i < all.size(); ++i)
        QCOMPARE(all.at(i)->state(), states.at(i));

    // Closing the merged tabs one by one closes the window with the last.
    const QPointer<TabbedWindow> merged = b;
    QVERIFY(QTest::qWaitForWindowActive(b));
    // Six closes, one per tab; the last one closes the window.
    for (int i = 0; i < 6; ++i)
        MenuCommands::shared().closeWindowAction()->trigger();
    QVERIFY(registry().windows().isEmpty());
    QTRY_VERIFY(merged.isNull());
}

void WindowsTest::windowEntriesAreEnabledWhereTheyCanAct()
{
    QAction* move = MenuCommands::shared().moveTabToNewWindowAction();
    QAction* merge = MenuCommands::shared().mergeAllWindowsAction();
    BrowserWindow* first = registry().openWindow(Place::home());
    TabbedWindow* host = hostOf(first);
    QVERIFY(QTest::qWaitForWindowActive(host));
    // aboutToShow sets the entries' enabling for the window whose menu shows: one tab and one
    // window disable both.
    Q_EMIT windowMenu(host)->aboutToShow();
    QVERIFY(!move->isEnabled());
    QVERIFY(!merge->isEnabled());
    // Asked all the same, the registry changes nothing.
    registry().moveTabToNewWindow(first);
    registry().mergeAllWindows();
    QCOMPARE(hostOf(first), host);
    QCOMPARE(registry().topLevelWindows(), QList<TabbedWindow*>{host});

    registry().openTab(Place::thisPC());
    Q_EMIT windowMenu(host)->aboutToShow();
    // Two tabs enable moving one out; one window still leaves nothing to merge.
    QVERIFY(move->isEnabled());
    QVERIFY(!merge->isEnabled());

    BrowserWindow* second = registry().openWindow(Place::home());
    TabbedWindow* other = hostOf(second);
    QVERIFY(QTest::qWaitForWindowActive(other));
    Q_EMIT windowMenu(other)->aboutToShow();
    // A second window enables merging; its single tab keeps moving disabled, while the first
    // window with two tabs enables both.
    QVERIFY(!move->isEnabled());
    QVERIFY(merge->isEnabled());
    Q_EMIT windowMenu(host)->aboutToShow();
    QVERIFY(move->isEnabled());
    QVERIFY(merge->isEnabled());
}

void WindowsTest::windowMenuTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("pt") << u"pt-BR"_s << QStringList{u"Janela"_s, u"Mover aba para nova janela"_s, u"Mesclar todas as janelas"_s};
    QTest::newRow("en") << u"en-US"_s << QStringList{u"Window"_s, u"Move Tab to New Window"_s, u"Merge All Windows"_s};
}

void WindowsTest::windowMenuTexts()
{
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    Lang::setPreferredLanguagesForTesting(QStringList{language});
    // Sets Portuguese back however the checks end.
    const auto restore = qScopeGuard([] { Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt-BR")}); });
    QMenuBar bar;
    // A fresh menu bar filled by the shared commands; its last menu is Window.
    MenuCommands::shared().fill(&bar);
    QMenu* menu = bar.actions().constLast()->menu();
    QCOMPARE(menu->title(), texts.at(0));
    // The Window menu holds just the two shared actions, in this order.
    QCOMPARE(menu->actions(), (QList<QAction*>{MenuCommands::shared().moveTabToNewWindowAction(), MenuCommands::shared().mergeAllWindowsAction()}));
    // The Portuguese source texts are translated for the language set.
    QCOMPARE(PlatformText::text(u"Mover aba para nova janela"_s), texts.at(1));
    QCOMPARE(PlatformText::text(u"Mesclar todas as janelas"_s), texts.at(2));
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
    // The filter is built under the row's language, which is set back at once, before any check
    // can fail.
    const QString filter = TarrowApp::iconImageFilter();
    Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt-BR")});
    QVERIFY2(filter.startsWith(label), qPrintable(filter));
    QVERIFY(filter.endsWith(QLatin1Char(')')));
    // A single "(" means a single filter holding every pattern.
    QCOMPARE(filter.count(QLatin1Char('(')), 1);
    // The patterns lie between the label and the closing ")", separated by spaces.
    const QStringList patterns = filter.mid(label.size()).chopped(1).split(QLatin1Char(' '));
    for (const QString& pattern : {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                   QStringLiteral("*.bmp"), QStringLiteral("*.gif")})
        QVERIFY2(patterns.contains(pattern), qPrintable(pattern));
}

void WindowsTest::iconChooserOpensInPicturesElseHome()
{
    const QString pictures = QDir::home().filePath(QStringLiteral("Imagens"));
    // The user's folders file under XDG_CONFIG_HOME names Imagens as the pictures folder.
    QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Imagens\"\n");
    dirs.close();
    // While that folder does not exist, the chooser opens in home.
    QCOMPARE(TarrowApp::iconImageFolder(), QDir::homePath());
    QVERIFY(QDir().mkpath(pictures));
    QCOMPARE(TarrowApp::iconImageFolder(), pictures);
    // Both the file and the folder are removed afterwards.
    QVERIFY(dirs.remove());
    QVERIFY(QDir(pictures).removeRecursively());
}

// The toolkit's dialog would name a folder "Folder" and write its dates the system's way in a
// Portuguese window; it shows the type names and dates of the program's own views instead.
void WindowsTest::iconChooserSpeaksTheWindowsLanguage()
{
    // Sets the suite's language to Portuguese; the guard clears it however the test ends.
    TestEnvironment::setSuiteText(QStringLiteral("Orvane.language"), QStringLiteral("pt"));
    const auto language = qScopeGuard([] { TestEnvironment::setSuiteText(QStringLiteral("Orvane.language"), std::nullopt); });
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("fotos")));
    IconImageDialog dialog(nullptr, QStringLiteral("Escolha"), folder.path(), TarrowApp::iconImageFilter());
    dialog.open();
    // The dialog's list is the tree view named "treeView".
    auto* listing = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(listing);
    const QAbstractItemModel* rows = listing->model();
    // The row of "fotos" in the shown folder, or -1 while the listing has not reached it.
    const auto row = [&] {
        const QModelIndex root = listing->rootIndex();
        for (int i = 0; i < rows->rowCount(root); ++i) {
            if (rows->index(i, 0, root).data().toString() == QStringLiteral("fotos"))
                return i;
        }
        return -1;
    };
    QTRY_VERIFY(row() >= 0);
    const QModelIndex root = listing->rootIndex();
    // Column 2 is the type name, column 3 the date, written with the program's own formatter.
    QTRY_COMPARE(rows->index(row(), 2, root).data().toString(), QStringLiteral("Pasta de arquivos"));
    const QDateTime modified = QFileInfo(folder.filePath(QStringLiteral("fotos"))).lastModified();
    QCOMPARE(rows->index(row(), 3, root).data().toString(), Formatters::date().format(modified));
    dialog.reject();
}

void WindowsTest::editCommandsGoToAFocusedTextFieldFirst()
{
    BrowserWindow* window = registry().openWindow(Place::folder(m_dir.filePath(QStringLiteral("dir"))));
    TarrowState* state = window->state();
    QVERIFY(QTest::qWaitForWindowActive(window->window()));
    QTRY_COMPARE(state->loading(), false);
    // A text field inside the window takes the focus.
    auto* field = new QLineEdit(QStringLiteral("typed text"), window);
    field->show();
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);

    // Select all goes to the focused field, and the window's files stay unselected.
    MenuCommands::shared().selectAllAction()->trigger();
    QCOMPARE(field->selectedText(), QStringLiteral("typed text"));
    QVERIFY(state->selection().isEmpty());
    MenuCommands::shared().copyAction()->trigger();
    // Copy also goes to the field, putting its text on the clipboard.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("typed text"));

    // With the field gone from focus the same command acts on the window's files.
    field->clearFocus();
    delete field;
    MenuCommands::shared().selectAllAction()->trigger();
    // Without the field, select all selects every visible item.
    QCOMPARE(state->selection().size(), state->visibleItems().size());
    QVERIFY(!state->selection().isEmpty());
}

void WindowsTest::undoWithoutABrowserWindowLeavesTheStack()
{
    const QString from = m_dir.filePath(QStringLiteral("before.txt"));
    const QString to = m_dir.filePath(QStringLiteral("after.txt"));
    // Only after.txt exists, as if before.txt had been renamed to it.
    TestFiles::write(to);
    TarrowUndo::record(UndoAction::rename(from, to));

    // With no browser window the undo does nothing, and the rename is kept for later.
    MenuCommands::shared().undoAction()->trigger();
    QVERIFY(QFile::exists(to));

    registry().openWindow(Place::home());
    MenuCommands::shared().undoAction()->trigger();
    // With a window open the same undo renames after.txt back to before.txt.
    QTRY_VERIFY(QFile::exists(from));
    QVERIFY(!QFile::exists(to));
    // No error message is left in the window.
    QVERIFY(!newest()->state()->message());
}

void WindowsTest::viewModeEntryActsOnTheActiveWindow()
{
    BrowserWindow* first = registry().openWindow(Place::home());
    BrowserWindow* second = registry().openWindow(Place::home());
    QVERIFY(QTest::qWaitForWindowActive(second->window()));
    const ViewMode before = first->state()->viewMode();
    const QList<QAction*>& entries = MenuCommands::shared().viewModeActions();
    // Five entries, indexed by the view mode they set.
    QCOMPARE(entries.size(), 5);
    QVERIFY(!entries.at(ViewMode::largeIcons)->isCheckable());
    // The large icons entry is not checkable and has no shortcut.
    QVERIFY(entries.at(ViewMode::largeIcons)->shortcut().isEmpty());
    entries.at(ViewMode::largeIcons)->trigger();
    QCOMPARE(second->state()->viewMode(), ViewMode(ViewMode::largeIcons));
    // The entry acts on the active window only; the first keeps its mode.
    QCOMPARE(first->state()->viewMode(), before);
}

PELMORA_WIDGETS_TEST_MAIN(WindowsTest)
#include "tst_windows.moc"
