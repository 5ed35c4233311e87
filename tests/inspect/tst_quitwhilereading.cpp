#include "StalledMount.h"
#include "TestEnvironment.h"
#include "inspect/PropertiesModel.h"
#include "platform/MetadataQuery.h"
#include "platform/QuitSignals.h"
#include "platform/Settings.h"
#include "platform/ShutDown.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <csignal>

using namespace Qt::StringLiterals;

// A file-name search or a properties window's count that reads a volume which stopped
// answering (a share whose server went away) must not hold the program's end: each case runs
// this executable again as a small program whose background read is stuck on the volume, ends
// it with a signal and times its end.
namespace {

const QString kScenario = u"PELMORA_QUIT_SCENARIO"_s;
const QString kWrittenKey = u"Tarrow.quitTest"_s;
// Far longer than the quit may take: a quit that waits for the read waits this long.
constexpr int kHoldMs = 60'000;
// What a person waits at most, with room for a machine busy with other builds.
constexpr qint64 kLongestQuitMs = 10'000;

// Reads `path` in the background until a signal ends the program; the end is the program's own.
int readUntilSignalled(QGuiApplication& app, const QString& scenario, const QString& path)
{
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, &QCoreApplication::quit);
    Settings::setValue(kWrittenKey, true);
    MetadataQuery search;
    std::unique_ptr<PropertiesModel> properties;
    if (scenario == QLatin1String("search")) {
        search.setScopes({path});
        search.setPredicate(MetadataQuery::Predicate::fileNameLike(u"*report*"_s));
        search.start();
    } else {
        properties = std::make_unique<PropertiesModel>(QStringList{path});
        properties->start();
    }
    return ShutDown::run(app.exec());
}

} // namespace

class QuitWhileReadingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endsWhileAReadIsStuck_data()
    {
        QTest::addColumn<QString>("scenario");
        // What of the volume the read is stuck on by then.
        QTest::addColumn<QByteArray>("held");
        QTest::newRow("file-name search") << u"search"_s << QByteArray("opendir");
        QTest::newRow("properties count") << u"count"_s << QByteArray("getattr");
    }
    void endsWhileAReadIsStuck()
    {
        QFETCH(QString, scenario);
        QFETCH(QByteArray, held);
        StalledMount mount(kHoldMs);
        if (!mount.mounted())
            QSKIP(qPrintable(mount.reason()));
        const QString settingsFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + u"/Orvane/Pelmora.conf"_s;
        QFile::remove(settingsFile);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kScenario, scenario);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {mount.path()});
        QVERIFY(child.waitForStarted());
        auto killer = qScopeGuard([&child] {
            child.kill();
            child.waitForFinished();
        });
        QVERIFY(mount.waitForHeld(held, 30'000));

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
        QVERIFY2(child.waitForFinished(int(kLongestQuitMs)),
                 qPrintable(u"still running %1 ms after the signal"_s.arg(clock.elapsed())));
        killer.dismiss();
        qInfo("the program ended %lld ms after the signal", clock.elapsed());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QSettings written(settingsFile, QSettings::IniFormat);
        QVERIFY2(written.value(kWrittenKey).toBool(), qPrintable(written.allKeys().join(u' ')));
    }
};

int main(int argc, char** argv)
{
    // A scenario runs in the private home its test made, and writes its settings there.
    const QString scenario = qEnvironmentVariable(qPrintable(kScenario));
    if (scenario.isEmpty())
        TestEnvironment::prepare();
    QGuiApplication app(argc, argv);
    app.setOrganizationName(u"Orvane"_s);
    app.setApplicationName(u"Pelmora"_s);
    if (!scenario.isEmpty())
        return readUntilSignalled(app, scenario, app.arguments().at(1));
    int result = 0;
    {
        QuitWhileReadingTest tc;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&tc, argc, argv);
    }
    return ShutDown::run(result);
}

#include "tst_quitwhilereading.moc"
