#include <QApplication>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/BrowserWindow.h"
#include "app/FileManagerService.h"
#include "app/TarrowDelegate.h"
#include "app/TarrowWindows.h"
#include "inspect/PropertiesWindows.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/Queues.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kBusName = u"private"_s;
const QString kServiceName = u"org.freedesktop.FileManager1"_s;
const QString kObjectPath = u"/org/freedesktop/FileManager1"_s;

QString uri(const QString& path)
{
    return QString::fromUtf8(Paths::toUrl(path).toEncoded());
}

// A session bus of the test's own; `config` replaces the standard session configuration, so
// that it can name where activatable services are found. Returns the bus's address.
QString startBus(QProcess& bus, const QString& config = {})
{
    bus.start(u"dbus-daemon"_s, {config.isEmpty() ? u"--session"_s : u"--config-file="_s + config, u"--nofork"_s,
                                 u"--print-address=1"_s});
    if (!bus.waitForReadyRead(10'000))
        return {};
    return QString::fromUtf8(bus.readLine().trimmed());
}

void stopBus(QProcess& bus)
{
    bus.kill();
    bus.waitForFinished();
}

} // namespace

// The desktop's "show in folder" reaches the windows through a bus of the test's own, called by
// GLib's command-line client as any other program would.
class FileManagerServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Lang::setPreferredLanguagesForTesting(QStringList{u"pt-BR"_s});
        if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty() || QStandardPaths::findExecutable(u"gdbus"_s).isEmpty())
            QSKIP("dbus-daemon and gdbus are needed for a private bus");
        m_address = startBus(m_bus);
        QVERIFY(!m_address.isEmpty());
        QVERIFY(QDBusConnection::connectToBus(m_address, kBusName).isConnected());
        QVERIFY(m_service.serve(QDBusConnection(kBusName)));
        TestFiles::createFiles(m_dir.path(), {{u"pasta com espaço/"_s}, {u"pasta com espaço/a.txt"_s}, {u"pasta com espaço/b.txt"_s}});
    }

    // Each test starts with the whole window budget, whatever the one before opened.
    void init() { m_now += WindowBudget::kPeriod; }

    void cleanup()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            window->close();
        QTRY_VERIFY(TarrowWindows::shared().windows().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(kBusName);
        stopBus(m_bus);
    }

    void foldersOpenOnThemselvesAndItemsInTheirFolder_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("folder") << u"ShowFolders"_s << QStringList{u"pasta com espaço"_s} << u"pasta com espaço"_s
                                << QStringList();
        QTest::newRow("item") << u"ShowItems"_s << QStringList{u"pasta com espaço/b.txt"_s} << u"pasta com espaço"_s
                              << QStringList{u"pasta com espaço/b.txt"_s};
        QTest::newRow("a folder as an item") << u"ShowItems"_s << QStringList{u"pasta com espaço"_s} << QString()
                                             << QStringList{u"pasta com espaço"_s};
        QTest::newRow("two items of one folder, one window with both")
            << u"ShowItems"_s << QStringList{u"pasta com espaço/a.txt"_s, u"pasta com espaço/b.txt"_s} << u"pasta com espaço"_s
            << QStringList{u"pasta com espaço/a.txt"_s, u"pasta com espaço/b.txt"_s};
        QTest::newRow("an item named twice") << u"ShowItems"_s
                                             << QStringList{u"pasta com espaço/b.txt"_s, u"pasta com espaço/b.txt"_s}
                                             << u"pasta com espaço"_s << QStringList{u"pasta com espaço/b.txt"_s};
        QTest::newRow("a folder named twice") << u"ShowFolders"_s
                                              << QStringList{u"pasta com espaço"_s, u"pasta com espaço"_s}
                                              << u"pasta com espaço"_s << QStringList();
    }
    void foldersOpenOnThemselvesAndItemsInTheirFolder()
    {
        QFETCH(QString, method);
        QFETCH(QStringList, items);
        QFETCH(QString, folder);
        QFETCH(QStringList, selected);
        QStringList uris;
        for (const QString& item : items)
            uris << uri(inFixture(item));
        QVERIFY(call(method, uris));
        QTRY_COMPARE(TarrowWindows::shared().windows().size(), 1);
        TarrowState* state = TarrowWindows::shared().windows().constFirst()->state();
        QCOMPARE(state->place(), Place::folder(inFixture(folder)));
        QTRY_COMPARE(state->loading(), false);
        QSet<QString> expected;
        for (const QString& item : selected)
            expected.insert(inFixture(item));
        QTRY_COMPARE(state->selection(), expected);
        // The selection made 0.3 s after the window opened names the same items.
        QTest::qWait(TarrowState::kSelectDelayMs * 2);
        QCOMPARE(state->selection(), expected);
        QCOMPARE(TarrowWindows::shared().windows().size(), 1);
    }

    // A folder shown already, in a window or in a tab behind another, comes to the front with
    // the newly named items selected; no second window opens.
    void aShownFolderComesToTheFront_data()
    {
        QTest::addColumn<bool>("asTab");
        QTest::newRow("a window behind another") << false;
        QTest::newRow("a tab behind another") << true;
    }
    void aShownFolderComesToTheFront()
    {
        QFETCH(bool, asTab);
        const QString folder = inFixture(u"pasta com espaço"_s);
        QVERIFY(call(u"ShowItems"_s, {uri(inFixture(u"pasta com espaço/a.txt"_s))}));
        QTRY_COMPARE(TarrowWindows::shared().windows().size(), 1);
        BrowserWindow* shown = TarrowWindows::shared().windows().constFirst();
        QVERIFY(QTest::qWaitForWindowActive(shown->window()));
        if (asTab)
            TarrowWindows::shared().openTab(Place::home());
        else
            TarrowWindows::shared().openWindow(Place::home());
        QTRY_VERIFY(TarrowWindows::shared().keyWindow() && TarrowWindows::shared().keyWindow() != shown);

        QVERIFY(call(u"ShowItems"_s, {uri(inFixture(u"pasta com espaço/b.txt"_s))}));
        QTRY_COMPARE(TarrowWindows::shared().keyWindow(), shown);
        QCOMPARE(TarrowWindows::shared().windows().size(), 2);
        QCOMPARE(TarrowWindows::shared().windows().constLast(), shown);
        QCOMPARE(shown->state()->place(), Place::folder(folder));
        QTRY_COMPARE(shown->state()->selection(), QSet<QString>{inFixture(u"pasta com espaço/b.txt"_s)});
        // Neither the first request's delayed selection nor its listing takes the new one back.
        QTest::qWait(TarrowState::kSelectDelayMs * 2);
        QCOMPARE(shown->state()->selection(), QSet<QString>{inFixture(u"pasta com espaço/b.txt"_s)});

        // A folder request raises it too, and leaves its selection as it is.
        TarrowWindows::shared().openWindow(Place::thisPC());
        QTRY_VERIFY(TarrowWindows::shared().keyWindow() != shown);
        QVERIFY(call(u"ShowFolders"_s, {uri(folder)}));
        QTRY_COMPARE(TarrowWindows::shared().keyWindow(), shown);
        QCOMPARE(TarrowWindows::shared().windows().size(), 3);
        QCOMPARE(shown->state()->selection(), QSet<QString>{inFixture(u"pasta com espaço/b.txt"_s)});
    }

    // A second request for a window whose first listing is still on its way: neither that
    // listing nor the first request's delayed selection brings back the first item.
    void aSecondRequestOutlastsTheFirstListing()
    {
        // Every listing thread waits at the gate; shared, so that a thread that reaches it only
        // after a failed check has ended the test still finds it open.
        auto gate = std::make_shared<QSemaphore>();
        const int threads = Queues::listing().maxThreadCount();
        for (int i = 0; i < threads; ++i)
            Queues::listing().start([gate] { gate->acquire(); });
        auto openGate = qScopeGuard([gate, threads] { gate->release(threads); });

        QVERIFY(call(u"ShowItems"_s, {uri(inFixture(u"pasta com espaço/a.txt"_s))}));
        QTRY_COMPARE(TarrowWindows::shared().windows().size(), 1);
        TarrowState* state = TarrowWindows::shared().windows().constFirst()->state();
        QVERIFY(call(u"ShowItems"_s, {uri(inFixture(u"pasta com espaço/b.txt"_s))}));
        const QSet<QString> second{inFixture(u"pasta com espaço/b.txt"_s)};
        QTRY_COMPARE(state->selection(), second);
        QTest::qWait(TarrowState::kSelectDelayMs * 2);
        QCOMPARE(state->selection(), second);
        QVERIFY(state->loading());

        openGate.dismiss();
        gate->release(threads);
        QTRY_COMPARE(state->loading(), false);
        QCOMPARE(state->selection(), second);
        QCOMPARE(TarrowWindows::shared().windows().size(), 1);
    }

    // A program that asks over and over for one folder gets one window, and every call is
    // answered.
    void manyCallsForOneFolderOpenOneWindow()
    {
        const QString client = u"client"_s;
        QVERIFY(QDBusConnection::connectToBus(m_address, client).isConnected());
        QDBusMessage request = QDBusMessage::createMethodCall(kServiceName, kObjectPath, kServiceName, u"ShowItems"_s);
        request << QStringList{uri(inFixture(u"pasta com espaço/a.txt"_s))} << QString();
        QList<QDBusPendingCall> calls;
        for (int i = 0; i < 100; ++i)
            calls.append(QDBusConnection(client).asyncCall(request));
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(calls.begin(), calls.end(), [](const QDBusPendingCall& c) { return c.isFinished(); }),
                                 60'000);
        for (const QDBusPendingCall& answered : calls)
            QVERIFY2(!answered.isError(), qPrintable(answered.error().message()));
        QDBusConnection::disconnectFromBus(client);
        QTRY_COMPARE(TarrowWindows::shared().windows().size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(TarrowWindows::shared().windows().size(), 1);
        QTRY_COMPARE(TarrowWindows::shared().windows().constFirst()->state()->selection(),
                     QSet<QString>{inFixture(u"pasta com espaço/a.txt"_s)});
    }

    // One call naming hundreds of folders opens the first few only, and nothing else.
    void oneCallOpensAtMostTwentyWindows_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("folders") << u"ShowFolders"_s;
        QTest::newRow("items") << u"ShowItems"_s;
    }
    void oneCallOpensAtMostTwentyWindows()
    {
        QFETCH(QString, method);
        QStringList uris;
        QList<Place> expected;
        for (int i = 0; i < 300; ++i) {
            const QString folder = inFixture(u"muitas/%1"_s.arg(i, 3, 10, QChar(u'0')));
            QVERIFY(QDir().mkpath(folder));
            uris << uri(method == u"ShowFolders"_s ? folder : folder + u"/item.txt"_s);
            if (i < TarrowDelegate::kMaxFoldersShown)
                expected << Place::folder(folder);
        }
        QVERIFY(callOver(m_address, method, uris));
        QTRY_COMPARE(TarrowWindows::shared().windows().size(), TarrowDelegate::kMaxFoldersShown);
        QCoreApplication::processEvents();
        QList<Place> shown;
        for (BrowserWindow* window : TarrowWindows::shared().windows())
            shown << window->state()->place();
        std::sort(shown.begin(), shown.end(), [](const Place& a, const Place& b) { return a.url() < b.url(); });
        QCOMPARE(shown, expected);
    }

    // Another program calling without end, each call for another folder or item: the calls
    // together open no more new windows than the budget allows, every one is answered, and each
    // refusal says so on the error output. A window shown already still comes to the front.
    void aFloodOfCallsOpensNoMoreThanTheBudget()
    {
        constexpr int kCallsEach = 200;
        QList<QDBusMessage> requests;
        for (int i = 0; i < kCallsEach; ++i) {
            const QString folder = inFixture(u"flood/%1"_s.arg(i, 3, 10, QChar(u'0')));
            TestFiles::createFiles(folder, {{u"item.txt"_s}, {u"sub/"_s}, {u"sub/item.txt"_s}});
            // Each call asks for a window of its own.
            for (const auto& [method, named] :
                 {std::pair{u"ShowFolders"_s, folder}, std::pair{u"ShowItems"_s, folder + u"/sub/item.txt"_s},
                  std::pair{u"ShowItemProperties"_s, folder + u"/item.txt"_s}}) {
                QDBusMessage request = QDBusMessage::createMethodCall(kServiceName, kObjectPath, kServiceName, method);
                request << QStringList{uri(named)} << QString();
                requests.append(request);
            }
        }
        static int refusals = 0;
        refusals = 0;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (message.startsWith(u"Refused to open a window for "_s))
                ++refusals;
        });
        auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });

        const QString client = u"flood"_s;
        QVERIFY(QDBusConnection::connectToBus(m_address, client).isConnected());
        QList<QDBusPendingCall> calls;
        for (const QDBusMessage& request : requests)
            calls.append(QDBusConnection(client).asyncCall(request));
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(calls.begin(), calls.end(), [](const QDBusPendingCall& c) { return c.isFinished(); }),
                                 60'000);
        for (const QDBusPendingCall& answered : calls)
            QVERIFY2(!answered.isError(), qPrintable(answered.error().message()));

        // A call for a window shown already costs nothing; one for a new window waits for the
        // budget to come back. Each is carried out after every call before it.
        BrowserWindow* shown = TarrowWindows::shared().windows().value(0);
        QVERIFY(shown);
        QVERIFY(call(u"ShowFolders"_s, {uri(shown->state()->place().url())}));
        const qsizetype opened = TarrowWindows::shared().windows().size() + PropertiesWindows::shared().count();
        QTRY_COMPARE(TarrowWindows::shared().keyWindow(), shown);
        QCOMPARE(TarrowWindows::shared().windows().size() + PropertiesWindows::shared().count(), opened);
        QCOMPARE(opened, qsizetype(WindowBudget::kWindows));
        QCOMPARE(refusals, int(requests.size()) - WindowBudget::kWindows);

        m_now += WindowBudget::kPeriod;
        QVERIFY(call(u"ShowFolders"_s, {uri(inFixture(u"pasta com espaço"_s))}));
        QTRY_COMPARE(TarrowWindows::shared().windows().size() + PropertiesWindows::shared().count(), opened + 1);
        QDBusConnection::disconnectFromBus(client);
    }

    void propertiesOpenTheirWindow()
    {
        const QStringList paths{inFixture(u"pasta com espaço/b.txt"_s), inFixture(u"pasta com espaço/a.txt"_s)};
        QVERIFY(call(u"ShowItemProperties"_s, {uri(paths.at(0)), uri(paths.at(1))}));
        QTRY_VERIFY(PropertiesWindows::shared().window({paths.at(1), paths.at(0)}));
        QVERIFY(TarrowWindows::shared().windows().isEmpty());
    }

    // While another instance holds the name, a later one waits in line and the calls still
    // reach the first.
    void aSecondServiceWaitsInLine()
    {
        const QString second = u"second"_s;
        QVERIFY(QDBusConnection::connectToBus(m_address, second).isConnected());
        TarrowDelegate delegate;
        FileManagerService service(delegate);
        QVERIFY(service.serve(QDBusConnection(second)));
        QCOMPARE(QDBusConnection(second).interface()->serviceOwner(kServiceName).value(), QDBusConnection(kBusName).baseService());
        QVERIFY(call(u"ShowFolders"_s, {uri(inFixture(u"pasta com espaço"_s))}));
        QTRY_COMPARE(TarrowWindows::shared().windows().size(), 1);
        QDBusConnection::disconnectFromBus(second);
    }

    // Another file manager holds the name when Pelmora starts; once it lets go, Pelmora has it
    // and answers.
    void theNameIsTakenWhenItsHolderLetsGo()
    {
        QProcess bus;
        const QString address = startBus(bus);
        QVERIFY(!address.isEmpty());
        const QString holder = u"holder"_s;
        const QString waiting = u"waiting"_s;
        QVERIFY(QDBusConnection::connectToBus(address, holder).isConnected());
        QVERIFY(QDBusConnection::connectToBus(address, waiting).isConnected());
        QCOMPARE(QDBusConnection(holder).interface()->registerService(kServiceName).value(),
                 QDBusConnectionInterface::ServiceRegistered);
        TarrowDelegate delegate;
        FileManagerService service(delegate);
        QVERIFY(service.serve(QDBusConnection(waiting)));
        QCOMPARE(QDBusConnection(waiting).interface()->serviceOwner(kServiceName).value(), QDBusConnection(holder).baseService());

        QVERIFY(QDBusConnection(holder).interface()->unregisterService(kServiceName));
        QTRY_COMPARE(QDBusConnection(holder).interface()->serviceOwner(kServiceName).value(),
                     QDBusConnection(waiting).baseService());
        QVERIFY(callOver(address, u"ShowItems"_s, {uri(inFixture(u"pasta com espaço/b.txt"_s))}));
        QTRY_COMPARE(TarrowWindows::shared().windows().size(), 1);
        QTRY_COMPARE(TarrowWindows::shared().windows().constFirst()->state()->selection(),
                     QSet<QString>{inFixture(u"pasta com espaço/b.txt"_s)});

        QDBusConnection::disconnectFromBus(holder);
        QDBusConnection::disconnectFromBus(waiting);
        stopBus(bus);
    }

    // The install puts a service file beside the desktop entry that names the installed
    // program; a bus that reads it starts Pelmora for a call, and Pelmora opens what the call
    // asks for and no home window besides, however late the call reaches it.
    void theInstalledServiceFileStartsPelmora()
    {
        QTemporaryDir prefix;
        QProcess install;
        install.start(QStringLiteral(PELMORA_CMAKE), {u"--install"_s, QStringLiteral(PELMORA_BUILD_TREE), u"--prefix"_s, prefix.path()});
        QVERIFY(install.waitForFinished(300'000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, install.readAllStandardError().constData());
        const QString binary = prefix.filePath(u"bin/pelmora"_s);
        QVERIFY(QFileInfo(binary).isExecutable());
        const QString services = prefix.filePath(u"share/dbus-1/services"_s);
        QCOMPARE(QDir(services).entryList(QDir::Files), QStringList{u"pelmora.FileManager1.service"_s});
        const QStringList lines = QString::fromUtf8(TestFiles::read(services + u"/pelmora.FileManager1.service"_s)).split(u'\n');
        QVERIFY(lines.contains(u"[D-BUS Service]"_s));
        QVERIFY(lines.contains(u"Name=org.freedesktop.FileManager1"_s));
        QVERIFY(lines.contains(u"Exec="_s + binary + u" --service"_s));

        const QString config = prefix.filePath(u"bus.conf"_s);
        TestFiles::write(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:tmpdir=" + prefix.path().toUtf8()
                                     + "</listen><servicedir>" + services.toUtf8() + "</servicedir>"
                                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");

        // Each start inherits the bus's environment, and with it a private home and the marks
        // of every browser window it opens, on the bus's error output.
        const auto windowsOfAStartFor = [&](const QString& method, const QStringList& uris) -> qsizetype {
            QProcess bus;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"PELMORA_TRACE"_s, u"1"_s);
            bus.setProcessEnvironment(environment);
            const QString address = startBus(bus, config);
            if (address.isEmpty() || !callOver(address, method, uris))
                return -1;
            const QString observer = u"observer"_s;
            const uint pid = QDBusConnection::connectToBus(address, observer).interface()->servicePid(kServiceName).value();
            QDBusConnection::disconnectFromBus(observer);
            if (pid == 0 || QFile::symLinkTarget(u"/proc/%1/exe"_s.arg(pid)) != binary)
                return -1;
            // Past the moment a home window would have opened.
            QTest::qWait(TarrowDelegate::kFirstWindowDelayMs * 3);
            ::kill(pid_t(pid), SIGTERM);
            QDeadlineTimer deadline(30'000);
            while (QFileInfo::exists(u"/proc/%1"_s.arg(pid)) && !deadline.hasExpired())
                QTest::qWait(20);
            stopBus(bus);
            return bus.readAllStandardError().count("trace window ");
        };
        const QString folder = inFixture(u"pasta com espaço"_s);
        QCOMPARE(windowsOfAStartFor(u"ShowItems"_s, {uri(folder + u"/a.txt"_s), uri(folder + u"/b.txt"_s)}), 1);
        QCOMPARE(windowsOfAStartFor(u"ShowItemProperties"_s, {uri(folder + u"/a.txt"_s)}), 0);
    }

    // A staged install (DESTDIR) puts the service file under the stage with the prefix in its
    // Exec line, and writes nothing of it into the build folder, which may be read-only and
    // which two installs at once would share.
    void aStagedInstallWritesTheServiceFileOnlyWhereItGoes()
    {
        QTemporaryDir stage;
        const QString inBuild = QStringLiteral(PELMORA_BUILD_TREE) + u"/pelmora.FileManager1.service"_s;
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DESTDIR"_s, stage.path());
        install.setProcessEnvironment(environment);
        install.start(QStringLiteral(PELMORA_CMAKE), {u"--install"_s, QStringLiteral(PELMORA_BUILD_TREE), u"--prefix"_s, u"/usr"_s});
        QVERIFY(install.waitForFinished(300'000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, install.readAllStandardError().constData());
        const QStringList lines
            = QString::fromUtf8(TestFiles::read(stage.filePath(u"usr/share/dbus-1/services/pelmora.FileManager1.service"_s))).split(u'\n');
        QVERIFY(lines.contains(u"Exec=/usr/bin/pelmora --service"_s));
        QVERIFY(!QFileInfo::exists(inBuild) || QFileInfo(inBuild).lastModified() < before);
    }

    void withoutABusNothingIsServed()
    {
        TarrowDelegate delegate;
        FileManagerService service(delegate);
        QVERIFY(!service.serve(QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"none"_s)));
    }

private:
    QString inFixture(const QString& relative) const
    {
        return relative.isEmpty() ? Paths::canonical(m_dir.path()) : Paths::canonical(m_dir.filePath(relative));
    }

    bool call(const QString& method, const QStringList& uris) { return callOver(m_address, method, uris); }

    // Runs GLib's client against the bus at `address` while this event loop keeps serving the call.
    static bool callOver(const QString& address, const QString& method, const QStringList& uris)
    {
        QStringList quoted;
        for (const QString& uri : uris)
            quoted << u'\'' + uri + u'\'';
        QProcess client;
        client.start(u"gdbus"_s, {u"call"_s, u"--address"_s, address, u"--dest"_s, kServiceName, u"--object-path"_s, kObjectPath,
                                  u"--method"_s, kServiceName + u'.' + method, u'[' + quoted.join(u',') + u']', u"''"_s});
        if (!client.waitForStarted())
            return false;
        QDeadlineTimer deadline(10'000);
        while (client.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(10);
        if (client.exitCode() != 0)
            qWarning() << client.readAllStandardError();
        return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    }

    QProcess m_bus;
    QString m_address;
    QTemporaryDir m_dir;
    // The window budget's clock, which moves on only when a test says so.
    std::chrono::steady_clock::time_point m_now = std::chrono::steady_clock::now();
    TarrowDelegate m_delegate{[this] { return m_now; }};
    FileManagerService m_service{m_delegate};
};

PELMORA_WIDGETS_TEST_MAIN(FileManagerServiceTest)
#include "tst_filemanagerservice.moc"
