#include <QApplication>

#include "StalledMount.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <csignal>

// The program itself, ended while one of its windows lists a folder on a volume that stopped
// answering (a share whose server went away): the quit must not wait for that listing, and
// must still write the run's settings.
namespace {
// Far longer than the quit may take: a quit that waits for the listing waits this long.
constexpr int kHoldMs = 60'000;
// What a person waits at most, with room for a machine busy with other builds.
constexpr qint64 kLongestQuitMs = 10'000;
} // namespace

class QuitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quitEndsWhileAListingIsStuck_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void quitEndsWhileAListingIsStuck()
    {
        QFETCH(int, signalNumber);
        StalledMount mount(kHoldMs);
        if (!mount.mounted())
            QSKIP(qPrintable(mount.reason()));
        const QString settingsFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Orvane/Pelmora.conf");
        QFile::remove(settingsFile);

        QProcess pelmora;
        pelmora.setProcessChannelMode(QProcess::ForwardedChannels);
        pelmora.start(QStringLiteral(PELMORA_EXECUTABLE), {mount.path()});
        QVERIFY(pelmora.waitForStarted());
        auto killer = qScopeGuard([&pelmora] {
            pelmora.kill();
            pelmora.waitForFinished();
        });
        // The window's first read of the volume has reached it and waits there: its listing, or
        // the read before it whose wait has the listing refused at once.
        QVERIFY(mount.waitForHeld({}, 30'000));

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(pid_t(pelmora.processId()), signalNumber), 0);
        QVERIFY2(pelmora.waitForFinished(int(kLongestQuitMs)),
                 qPrintable(QStringLiteral("still running %1 ms after the quit").arg(clock.elapsed())));
        killer.dismiss();
        qInfo("the program ended %lld ms after the signal", clock.elapsed());
        QCOMPARE(pelmora.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pelmora.exitCode(), 0);
        // The window's frame, saved as it closed, is in the file.
        const QSettings written(settingsFile, QSettings::IniFormat);
        QVERIFY2(written.contains(QStringLiteral("TarrowMain")), qPrintable(written.allKeys().join(u' ')));
    }
};

PELMORA_WIDGETS_TEST_MAIN(QuitTest)
#include "tst_quit.moc"
