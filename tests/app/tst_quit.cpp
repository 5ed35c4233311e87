#include <QApplication>

#include "StalledMount.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/TarrowApp.h"
#include "model/FileOperation.h"
#include "model/FileTransfer.h"
#include "platform/ShutDown.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The program itself, ended while it waits on a volume that stopped answering (a share whose
// server went away): in one of its windows' listings, or in a copy from or to the volume. The
// quit must not wait for either past its grace, must still write the run's settings, and must
// leave no partial file under a final name.
namespace {
// Far longer than the quit may take: a quit that waits for the volume waits this long.
constexpr int kHoldMs = 60'000;
// What a person waits at most, with room for a machine busy with other builds.
constexpr qint64 kLongestQuitMs = 10'000;

// A copy run by the program itself, as a paste starts one: this executable again, with the
// copy's source and destination in these variables.
const char kCopyScenario[] = "PELMORA_QUIT_COPY";
const char kCopySource[] = "PELMORA_QUIT_COPY_SOURCE";
const char kCopyDest[] = "PELMORA_QUIT_COPY_DEST";
// A copy whose worker never comes back to see its cancel, as one waiting in the kernel.
const QString kNeverReturns = u"never-returns"_s;
constexpr qint64 kCopiedBytes = qint64(32) << 20;

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Orvane/Pelmora.conf"_s;
}

// The program, with a window open on its arguments, copying as a paste would until it is
// ended: by a signal, or by Ctrl+Q pressed in its window when a line comes on its input.
int copyUntilQuit(QApplication& app, const QString& scenario)
{
    if (scenario == kNeverReturns) {
        FileTransfer::setProgressProbeForTesting([](FileOperation&, const QString&, qint64) {
            std::fputs("copying\n", stdout);
            std::fflush(stdout);
            for (;;)
                QThread::sleep(3600);
        });
    }
    QTimer::singleShot(0, &app, [] {
        FileTransfer::run({qEnvironmentVariable(kCopySource)}, qEnvironmentVariable(kCopyDest), false, {});
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        input.setEnabled(false);
        QTest::keyClick(QApplication::activeWindow(), Qt::Key_Q, Qt::ControlModifier);
    });
    TarrowApp pelmora;
    return pelmora.run(app);
}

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
        QFile::remove(settingsFile());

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
        const QSettings written(settingsFile(), QSettings::IniFormat);
        QVERIFY2(written.contains(QStringLiteral("TarrowMain")), qPrintable(written.allKeys().join(u' ')));
    }

    // A copy that waits on the silent volume, reading from it or writing to it, never sees its
    // cancel; nor does one whose worker never comes back. The quit gives it its grace and ends
    // without it, with the settings written and nothing of the copy under its final name.
    void quitEndsWhileACopyIsStuck_data()
    {
        QTest::addColumn<QString>("copy");
        // What of the silent volume the copy waits in; none for the copy that never returns.
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<bool>("byKeys");
        for (const bool byKeys : {false, true}) {
            const char* quit = byKeys ? "Ctrl+Q" : "SIGTERM";
            QTest::addRow("from the silent volume, %s", quit) << u"from"_s << QByteArray("lookup") << byKeys;
            QTest::addRow("to the silent volume, %s", quit) << u"to"_s << QByteArray("lookup") << byKeys;
            QTest::addRow("never returning, %s", quit) << kNeverReturns << QByteArray() << byKeys;
        }
    }
    void quitEndsWhileACopyIsStuck()
    {
        QFETCH(QString, copy);
        QFETCH(QByteArray, held);
        QFETCH(bool, byKeys);
        std::optional<StalledMount> mount;
        if (!held.isEmpty()) {
            mount.emplace(kHoldMs);
            if (!mount->mounted())
                QSKIP(qPrintable(mount->reason()));
        }
        QTemporaryDir local;
        const QString file = local.filePath(u"big.bin"_s);
        const QString dest = local.filePath(u"dest"_s);
        TestFiles::write(file, QByteArray(kCopiedBytes, 'b'));
        QVERIFY(QDir().mkpath(dest));
        const QString source = copy == u"from"_s ? mount->path() + u"/big.bin"_s : file;
        QFile::remove(settingsFile());

        QProcess pelmora;
        pelmora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kCopyScenario), copy);
        environment.insert(QString::fromLatin1(kCopySource), source);
        environment.insert(QString::fromLatin1(kCopyDest), copy == u"to"_s ? mount->path() : dest);
        pelmora.setProcessEnvironment(environment);
        pelmora.start(QCoreApplication::applicationFilePath(), {local.path()});
        QVERIFY(pelmora.waitForStarted());
        auto killer = qScopeGuard([&pelmora] {
            pelmora.kill();
            pelmora.waitForFinished();
        });
        if (mount) {
            QVERIFY(mount->waitForHeld(held, 30'000));
        } else {
            QVERIFY(pelmora.waitForReadyRead(30'000));
            QCOMPARE(pelmora.readAllStandardOutput(), QByteArray("copying\n"));
        }

        QElapsedTimer clock;
        clock.start();
        if (byKeys)
            QCOMPARE(pelmora.write("quit\n"), qint64(5));
        else
            QCOMPARE(::kill(pid_t(pelmora.processId()), SIGTERM), 0);
        QVERIFY2(pelmora.waitForFinished(int(kLongestQuitMs)),
                 qPrintable(u"still running %1 ms after the quit"_s.arg(clock.elapsed())));
        killer.dismiss();
        qInfo("the program ended %lld ms after the quit", clock.elapsed());
        QCOMPARE(pelmora.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pelmora.exitCode(), 0);
        const QSettings written(settingsFile(), QSettings::IniFormat);
        QVERIFY2(written.contains(u"TarrowMain"_s), qPrintable(written.allKeys().join(u' ')));
        // Only a hidden temporary name, where the file system has no unnamed files, may be left.
        QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QFileInfo(file).size(), kCopiedBytes);
    }
};

int main(int argc, char** argv)
{
    // A copy runs in the private home its test made, and writes its settings there.
    const QString copy = qEnvironmentVariable(kCopyScenario);
    if (copy.isEmpty())
        TestEnvironment::prepare();
    int result = 0;
    {
        QApplication app(argc, argv);
        app.setOrganizationName(u"Orvane"_s);
        app.setApplicationName(u"Pelmora"_s);
        if (!copy.isEmpty())
            return copyUntilQuit(app, copy);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        QuitTest tc;
        QTEST_SET_MAIN_SOURCE_PATH
        result = ShutDown::run(QTest::qExec(&tc, argc, argv));
    }
    return result;
}

#include "tst_quit.moc"
