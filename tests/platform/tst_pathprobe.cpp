#include "StalledMount.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/PathProbe.h"
#include "platform/Paths.h"
#include "platform/VolumeAdmission.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <sys/stat.h>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
constexpr int kHoldMs = 20'000;
} // namespace

class PathProbeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<StalledMount> m_mount;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void cleanupTestCase() { m_mount.reset(); }

    void answersWhatIsThere()
    {
        TestFiles::createFiles(m_dir.path(), {{u"folder/"_s}, {u"file.txt"_s}});
        QCOMPARE(PathProbe::kind(m_dir.filePath(u"folder"_s)), PathProbe::Kind::folder);
        QCOMPARE(PathProbe::kind(m_dir.filePath(u"file.txt"_s)), PathProbe::Kind::other);
        QCOMPARE(PathProbe::kind(m_dir.filePath(u"missing"_s)), PathProbe::Kind::missing);
    }

    // The first read waits its patience once; every later one on that volume gives up at once,
    // while other volumes still answer.
    void aVolumeThatDoesNotAnswerIsNotWaitedOnAgain()
    {
        m_mount = std::make_unique<StalledMount>(kHoldMs);
        if (!m_mount->mounted())
            QSKIP(qPrintable(m_mount->reason()));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(PathProbe::kind(m_mount->path()), std::nullopt);
        QVERIFY2(clock.elapsed() < PathProbe::kPatienceMs + 1000, qPrintable(QString::number(clock.elapsed())));
        clock.restart();
        for (const QString& name : {u"a"_s, u"b/c"_s, u"d"_s})
            QCOMPARE(PathProbe::kind(Paths::child(m_mount->path(), name)), std::nullopt);
        QCOMPARE(PathProbe::answer<int>(m_mount->path(), [] { return 1; }), std::nullopt);
        QVERIFY2(clock.elapsed() < PathProbe::kPatienceMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(PathProbe::kind(m_dir.path()), PathProbe::Kind::folder);
    }

    // A read admitted on a pool that gets stuck costs its volume's later reads nothing but a
    // refusal, and gives its pool's thread back: a pool of one thread still runs local reads.
    void aStuckReadGivesItsThreadBackAndItsVolumeRefusesUntilItAnswers()
    {
        StalledMount mount(kHoldMs);
        if (!mount.mounted())
            QSKIP(qPrintable(mount.reason()));
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        const QString onMount = Paths::child(mount.path(), u"a"_s);
        pool.start([&pool, onMount] {
            const VolumeAdmission admission(onMount, &pool);
            struct stat info;
            ::stat(Paths::encoded(onMount).constData(), &info);
        });
        QVERIFY(mount.waitForHeld("lookup", 5000));
        QTRY_VERIFY(!VolumeAdmission::isAnswering(onMount));
        QVERIFY(VolumeAdmission::isAnswering(m_dir.path()));

        std::atomic<int> admitted{-1};
        pool.start([&pool, &admitted, this] { admitted = VolumeAdmission(m_dir.path(), &pool).admitted(); });
        QTRY_COMPARE_WITH_TIMEOUT(admitted.load(), 1, 2000);
        pool.start([&pool, &admitted, onMount] { admitted = VolumeAdmission(onMount, &pool).admitted(); });
        QTRY_COMPARE_WITH_TIMEOUT(admitted.load(), 0, 2000);

        QObject context;
        bool answers = false;
        VolumeAdmission::whenAnswering(onMount, &context, [&answers] { answers = true; });
        QTest::qWait(100);
        QVERIFY(!answers);
        mount.release();
        QTRY_VERIFY(answers);
        QVERIFY(VolumeAdmission::isAnswering(onMount));
        pool.waitForDone();
    }

    // A read that pauses past the bound and then goes on is a slow volume, not a silent one:
    // its volume answers again without waiting for the read's end.
    void aPausedReadThatGoesOnLetsItsVolumeAnswerAgain()
    {
        const QString path = m_dir.filePath(u"slow"_s);
        QThreadPool pool;
        QSemaphore paused;
        QSemaphore finish;
        pool.start([&] {
            const VolumeAdmission admission(path, &pool);
            paused.acquire();
            admission.answered();
            finish.acquire();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!VolumeAdmission::isAnswering(path), 3000);
        paused.release();
        QTRY_VERIFY_WITH_TIMEOUT(VolumeAdmission::isAnswering(path), 1000);
        finish.release();
        pool.waitForDone();
        QVERIFY(VolumeAdmission::isAnswering(path));
    }

    // Once the read comes back (here: the mount and its folder are gone), the path is asked again.
    void aVolumeIsAskedAgainOnceItAnswers()
    {
        if (!m_mount || !m_mount->mounted())
            QSKIP("needs the stalled mount");
        const QString point = m_mount->path();
        m_mount.reset();
        QTRY_COMPARE(PathProbe::kind(point), PathProbe::Kind::missing);
    }
};

PELMORA_TEST_MAIN(PathProbeTest)
#include "tst_pathprobe.moc"
