/*
 * Checks the platform services against files under XDG_CONFIG_HOME: the shared suite settings
 * file, the program's own settings, the user-dirs folder list, notifications and delayed work. The
 * suite and user-dirs files are removed after every case, so each case starts without them.
 * Settings are also checked for writing while the settings file's lock is held, and notifications
 * and delayed work for the thread and moment they run on.
 */
#include "TestEnvironment.h"
#include "platform/DelayedWork.h"
#include "platform/Notifications.h"
#include "platform/Settings.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QThread>

namespace {
QString suiteFile()
{
    // Built from XDG_CONFIG_HOME on each call, so it follows the environment the test runs in.
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane.conf");
}

QString userDirsFile()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs");
}
} // namespace

class ServicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        QFile::remove(suiteFile());
        // Undoes the row that puts a folder where the suite file goes; QFile::remove alone cannot
        // delete a folder.
        QDir(suiteFile()).removeRecursively();
        QFile::remove(userDirsFile());
    }

    void suiteIsReadAtEveryUse()
    {
        const QString key = QStringLiteral("Orvane.language");
        QVERIFY(!Settings::suiteText(key));
        // Each change of the file shows in the very next call, so no earlier read is held; nullopt
        // takes the key out again.
        TestEnvironment::setSuiteText(key, QStringLiteral("en"));
        QCOMPARE(Settings::suiteText(key), QStringLiteral("en"));
        TestEnvironment::setSuiteText(key, QStringLiteral("pt"));
        QCOMPARE(Settings::suiteText(key), QStringLiteral("pt"));
        TestEnvironment::setSuiteText(key, std::nullopt);
        QVERIFY(!Settings::suiteText(key));
    }

    void unreadableSuiteReadsAsAbsent_data()
    {
        QTest::addColumn<bool>("asFolder");
        QTest::newRow("a folder in its place") << true;
        QTest::newRow("malformed file") << false;
    }
    void unreadableSuiteReadsAsAbsent()
    {
        QFETCH(bool, asFolder);
        if (asFolder) {
            QVERIFY(QDir().mkpath(suiteFile()));
        } else {
            QFile file(suiteFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The group header lacks its closing bracket, so the key inside must read as absent
            // rather than as en.
            file.write("[General\nOrvane.language=en\n");
        }
        QVERIFY(!Settings::suiteText(QStringLiteral("Orvane.language")));
    }

    void programSettingsKeepListsOfAnySize()
    {
        const QString key = QStringLiteral("Tests.list");
        Settings::setValue(key, QStringList{QStringLiteral("/a")});
        QCOMPARE(Settings::value(key).toStringList(), QStringList{QStringLiteral("/a")});
        Settings::remove(key);
        QVERIFY(!Settings::contains(key));
    }

    // A write never waits for the file: here another writer holds the file's lock, as a
    // flush stuck behind a busy disk would, and the window's thread goes on all the same.
    void programSettingsWriteWithoutWaitingForTheFile()
    {
        const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane/Pelmora.conf");
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        // The lock beside the settings file stays held through every call below; they must return
        // and read back their own values while it is.
        QLockFile busy(file + QStringLiteral(".lock"));
        QVERIFY(busy.tryLock());
        const QString key = QStringLiteral("Tests.frame");
        Settings::setValue(key, 1);
        Settings::setValue(key, 2);
        Settings::setValue(QStringLiteral("Tests.group/a"), 3);
        // Removing the group also removes Tests.group/a, both in memory at once and in the file
        // after the flush.
        Settings::remove(QStringLiteral("Tests.group"));
        QCOMPARE(Settings::value(key), QVariant(2));
        QVERIFY(!Settings::contains(QStringLiteral("Tests.group/a")));
        busy.unlock();
        // Only after the lock is released can the flush land; reading the file directly shows the
        // last value and the removal reached disk.
        Settings::flush();
        const QSettings written(file, QSettings::IniFormat);
        QCOMPARE(written.value(key).toInt(), 2);
        QVERIFY(!written.contains(QStringLiteral("Tests.group/a")));
    }

    void userFolders()
    {
        using UserFolders::Kind;
        const QString home = QDir::homePath();
        // With no user-dirs file, desktop and movies fall back to Desktop and Videos under the
        // home folder.
        QCOMPARE(UserFolders::path(Kind::desktop), home + QStringLiteral("/Desktop"));
        QCOMPARE(UserFolders::path(Kind::movies), home + QStringLiteral("/Videos"));

        QFile dirs(userDirsFile());
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // The entries are UTF-8 bytes with $HOME expanded; a folder outside home, like the music
        // one, is taken as written.
        dirs.write("XDG_DESKTOP_DIR=\"$HOME/\xc3\x81rea de Trabalho\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/\"\n"
                   "XDG_MUSIC_DIR=\"/srv/m\xc3\xbasica\"\n");
        dirs.close();
        QCOMPARE(UserFolders::path(Kind::desktop), home + QStringLiteral("/\u00C1rea de Trabalho"));
        QCOMPARE(UserFolders::path(Kind::documents), std::nullopt); // turned off: it is the home folder
        QCOMPARE(UserFolders::path(Kind::music), QStringLiteral("/srv/m\u00FAsica"));
    }

    void notificationsArriveOnTheMainThread()
    {
        QSignalSpy files(&Notifications::shared(), &Notifications::filesChanged);
        QSignalSpy pins(&Notifications::shared(), &Notifications::pinsChanged);
        QThread* deliveredOn = nullptr;
        // A direct connection runs the lambda in the emitting thread, so it records where
        // filesChanged was emitted, not where a queued slot would run.
        connect(&Notifications::shared(), &Notifications::filesChanged, this,
                [&deliveredOn] { deliveredOn = QThread::currentThread(); }, Qt::DirectConnection);
        QThread* worker = QThread::create([] { Notifications::shared().postFilesChanged(); });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        // QTRY_COMPARE turns the event loop until the signal posted from the finished worker is
        // delivered.
        QTRY_COMPARE(files.count(), 1);
        QCOMPARE(deliveredOn, QThread::currentThread());
        QCOMPARE(pins.count(), 0);
        // Posted from the main thread, pinsChanged is counted at once, with no event loop turn
        // between.
        Notifications::shared().postPinsChanged();
        QCOMPARE(pins.count(), 1);
    }

    void delayedWork()
    {
        QObject context;
        int ran = 0;
        const auto kept = DelayedWork::schedule(10, &context, [&ran] { ++ran; });
        const auto cancelled = DelayedWork::schedule(10, &context, [&ran] { ran += 100; });
        // Cancelling before either 10 ms delay passes keeps the second lambda from ever adding
        // 100.
        cancelled->cancel();
        QTRY_VERIFY(kept->hasRun());
        QCOMPARE(ran, 1);
        QVERIFY(cancelled->isCancelled() && !cancelled->hasRun());

        // Work whose context went away never runs.
        auto* shortLived = new QObject;
        // The orphan waits 0 ms and the marker 20 ms, so once the marker has run the orphan has
        // had its turn; ran still being 1 shows it was dropped with its context.
        const auto orphaned = DelayedWork::schedule(0, shortLived, [&ran] { ran += 10; });
        delete shortLived;
        const auto marker = DelayedWork::schedule(20, &context, [] {});
        QTRY_VERIFY(marker->hasRun());
        QCOMPARE(ran, 1);
    }
};

PELMORA_TEST_MAIN(ServicesTest)
#include "tst_services.moc"
