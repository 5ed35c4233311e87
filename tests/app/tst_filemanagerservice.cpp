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

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
const QString kBusName = u"private"_s;
}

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
        m_bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        QVERIFY(m_bus.waitForReadyRead(10'000));
        m_address = QString::fromUtf8(m_bus.readLine().trimmed());
        QVERIFY(!m_address.isEmpty());
        QVERIFY(QDBusConnection::connectToBus(m_address, kBusName).isConnected());
        QVERIFY(m_service.serve(QDBusConnection(kBusName)));
        TestFiles::createFiles(m_dir.path(), {{u"pasta com espaço/"_s}, {u"pasta com espaço/a.txt"_s}, {u"pasta com espaço/b.txt"_s}});
    }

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
        m_bus.kill();
        m_bus.waitForFinished();
    }

    void foldersOpenOnThemselvesAndItemsInTheirFolder_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("selected");
        QTest::newRow("folder") << u"ShowFolders"_s << QStringList{u"pasta com espaço"_s} << u"pasta com espaço"_s << QString();
        QTest::newRow("item") << u"ShowItems"_s << QStringList{u"pasta com espaço/b.txt"_s} << u"pasta com espaço"_s
                              << u"pasta com espaço/b.txt"_s;
        QTest::newRow("a folder as an item") << u"ShowItems"_s << QStringList{u"pasta com espaço"_s} << QString()
                                             << u"pasta com espaço"_s;
        QTest::newRow("two items of one folder, one window")
            << u"ShowItems"_s << QStringList{u"pasta com espaço/a.txt"_s, u"pasta com espaço/b.txt"_s} << u"pasta com espaço"_s
            << u"pasta com espaço/a.txt"_s;
    }
    void foldersOpenOnThemselvesAndItemsInTheirFolder()
    {
        QFETCH(QString, method);
        QFETCH(QStringList, items);
        QFETCH(QString, folder);
        QFETCH(QString, selected);
        QStringList uris;
        for (const QString& item : items)
            uris << QString::fromUtf8(Paths::toUrl(inFixture(item)).toEncoded());
        QVERIFY(call(method, uris));
        QTRY_COMPARE(TarrowWindows::shared().windows().size(), 1);
        TarrowState* state = TarrowWindows::shared().windows().constFirst()->state();
        QCOMPARE(state->place(), Place::folder(inFixture(folder)));
        QTRY_COMPARE(state->loading(), false);
        QTRY_COMPARE(state->selection(), selected.isEmpty() ? QSet<QString>() : QSet<QString>{inFixture(selected)});
    }

    void propertiesOpenTheirWindow()
    {
        const QStringList paths{inFixture(u"pasta com espaço/b.txt"_s), inFixture(u"pasta com espaço/a.txt"_s)};
        QVERIFY(call(u"ShowItemProperties"_s, {QString::fromUtf8(Paths::toUrl(paths.at(0)).toEncoded()),
                                                QString::fromUtf8(Paths::toUrl(paths.at(1)).toEncoded())}));
        QTRY_VERIFY(PropertiesWindows::shared().window({paths.at(1), paths.at(0)}));
        QVERIFY(TarrowWindows::shared().windows().isEmpty());
    }

    // Another instance, or another file manager, keeps the name; the later one serves nothing.
    void aSecondServiceServesNothing()
    {
        const QString second = u"second"_s;
        QVERIFY(QDBusConnection::connectToBus(m_address, second).isConnected());
        TarrowDelegate delegate;
        FileManagerService service(delegate);
        QVERIFY(!service.serve(QDBusConnection(second)));
        QDBusConnection::disconnectFromBus(second);
        QVERIFY(call(u"ShowFolders"_s, {QString::fromUtf8(Paths::toUrl(inFixture(u"pasta com espaço"_s)).toEncoded())}));
        QTRY_COMPARE(TarrowWindows::shared().windows().size(), 1);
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

    // Runs the client while this event loop keeps serving the call.
    bool call(const QString& method, const QStringList& uris)
    {
        QStringList quoted;
        for (const QString& uri : uris)
            quoted << u'\'' + uri + u'\'';
        QProcess client;
        client.start(u"gdbus"_s, {u"call"_s, u"--address"_s, m_address, u"--dest"_s, u"org.freedesktop.FileManager1"_s,
                                  u"--object-path"_s, u"/org/freedesktop/FileManager1"_s, u"--method"_s,
                                  u"org.freedesktop.FileManager1."_s + method, u'[' + quoted.join(u',') + u']', u"''"_s});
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
    TarrowDelegate m_delegate;
    FileManagerService m_service{m_delegate};
};

PELMORA_WIDGETS_TEST_MAIN(FileManagerServiceTest)
#include "tst_filemanagerservice.moc"
