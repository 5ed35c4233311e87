#include "TestEnvironment.h"
#include "TestFiles.h"
#include "model/FileOperation.h"
#include "model/FileTransfer.h"
#include "platform/LongJob.h"
#include "platform/QuitSignals.h"
#include "platform/ShutDown.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>

// How the program ends while a copy runs, seen from outside: each case runs this executable
// again as a small program of its own (a scenario), since what is checked is the end of a
// process and the destruction of its application object.
namespace {

const QString kScenario = QStringLiteral("PELMORA_SHUTDOWN_SCENARIO");

// The worker has finished and queued its completion, which the event loop never runs: the
// application object drops it when it goes.
int completionLeftQueued(const QString& source, const QString& dest)
{
    FileTransfer::run({source}, dest, false, {});
    while (LongJob::runningCount() > 0)
        QThread::msleep(1);
    return 0;
}

// A copy stands still mid-way until a signal asks the program to end; the end is the program's own.
int signalledMidCopy(QGuiApplication& app, const QString& source, const QString& dest)
{
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, &QCoreApplication::quit);
    FileTransfer::setProgressProbeForTesting([](FileOperation& op, const QString&, qint64) {
        std::fputs("copying\n", stdout);
        std::fflush(stdout);
        while (!op.isCancelled())
            QThread::msleep(1);
    });
    FileTransfer::run({source}, dest, false, {});
    return ShutDown::run(app.exec());
}

struct Child {
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("big.bin"));
    QString dest = dir.filePath(QStringLiteral("dest"));
    QProcess process;

    Child(const QString& scenario, qint64 bytes)
    {
        TestFiles::write(source, QByteArray(bytes, 'b'));
        QDir().mkpath(dest);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kScenario, scenario);
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(), {source, dest});
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    bool destEmpty() const { return QDir(dest).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); }
};

} // namespace

class ShutdownTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A completion dropped unrun must not release the copy's record: its deletion would be
    // posted while the application holds its event lock, and the process would never end.
    void pendingCompletionDoesNotHangTheExit()
    {
        Child child(QStringLiteral("completion-left-queued"), 1 << 20);
        QVERIFY(child.process.waitForFinished(10'000));
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), 0);
        QCOMPARE(TestEnvironment::rootsIn(QDir::tempPath()), QStringList());
    }

    void signalEndsLikeQuit_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalEndsLikeQuit()
    {
        QFETCH(int, signalNumber);
        Child child(QStringLiteral("signalled-mid-copy"), qint64(32) << 20);
        QVERIFY(child.process.waitForReadyRead(10'000));
        QCOMPARE(child.process.readAllStandardOutput(), QByteArray("copying\n"));
        QCOMPARE(::kill(pid_t(child.process.processId()), signalNumber), 0);
        QVERIFY(child.process.waitForFinished(10'000));
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), 0);
        QVERIFY(child.destEmpty());
        QCOMPARE(QFileInfo(child.source).size(), qint64(32) << 20);
        QCOMPARE(TestEnvironment::rootsIn(QDir::tempPath()), QStringList());
    }
};

int main(int argc, char** argv)
{
    TestEnvironment::prepare();
    QGuiApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Orvane"));
    app.setApplicationName(QStringLiteral("Pelmora"));
    const QString scenario = qEnvironmentVariable(qPrintable(kScenario));
    const QStringList arguments = app.arguments();
    if (scenario == QLatin1String("completion-left-queued"))
        return completionLeftQueued(arguments.at(1), arguments.at(2));
    if (scenario == QLatin1String("signalled-mid-copy"))
        return signalledMidCopy(app, arguments.at(1), arguments.at(2));
    ShutdownTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_shutdown.moc"
