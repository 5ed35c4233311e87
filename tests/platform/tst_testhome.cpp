#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

// Every test run works in a private home and removes it when it ends, even when a test left
// folders it locked itself out of.
class TestHomeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aTestMayLeaveALockedFolderBehind()
    {
        const QString home = QDir::homePath();
        QVERIFY(home.startsWith(TestEnvironment::root() + QLatin1Char('/')));
        const QString locked = home + QStringLiteral("/locked");
        QVERIFY(QDir().mkpath(locked + QStringLiteral("/inner")));
        QFile file(locked + QStringLiteral("/inner/data"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(chmod(QFile::encodeName(locked + QStringLiteral("/inner")).constData(), 0), 0);
        QCOMPARE(chmod(QFile::encodeName(locked).constData(), 0500), 0);
    }

    // Qt Test itself ends the process with exit() for -functions and -datatags, before any
    // test runs.
    void aRunRemovesItsHomeWhenItEnds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("a test") << QStringList{QStringLiteral("aTestMayLeaveALockedFolderBehind")};
        QTest::newRow("-functions") << QStringList{QStringLiteral("-functions")};
        QTest::newRow("-datatags") << QStringList{QStringLiteral("-datatags")};
    }

    void aRunRemovesItsHomeWhenItEnds()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir base;
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), base.path());
        run.setProcessEnvironment(environment);
        run.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY(run.waitForFinished(60'000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(QDir(base.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

PELMORA_TEST_MAIN(TestHomeTest)
#include "tst_testhome.moc"
