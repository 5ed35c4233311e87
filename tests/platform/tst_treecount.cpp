/*
 * Checks TreeCount, which totals files, folders, bytes and allocated bytes over listed items and
 * reports through a publish callback. A fixed tree is built once in initTestCase. Recorder
 * collects every publish under a mutex, and count() keeps only a final totals marked done. Fake
 * clocks passed to TreeCount::run decide when running publishes fall due, and the cancel flag
 * stops further publishes. TreeCount::size is checked separately on trees with links, missing
 * items and kernel views.
 */
#include "BindMount.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/TreeCount.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// One publish: the totals at that moment, and whether it was the final one.
struct Published {
    TreeCount::Totals totals;
    bool done = false;
};

// Everything a count published, in order; publishes come from the counting threads.
class Recorder {
public:
    TreeCount::Publish publish()
    {
        // The lambda captures this, so the Recorder must outlive every run that calls it. The lock
        // keeps concurrent publishes from racing on the list.
        return [this](const TreeCount::Totals& totals, bool done) {
            QMutexLocker lock(&m_mutex);
            m_published.append({totals, done});
        };
    }
    QList<Published> published() const
    {
        // Returns a copy taken under the lock, so later publishes cannot change what the caller
        // reads.
        QMutexLocker lock(&m_mutex);
        return m_published;
    }

private:
    // Mutable so that the const published() can lock it.
    mutable QMutex m_mutex;
    QList<Published> m_published;
};

// The start time, then `later` for every further reading.
TreeCount::Clock stepClock(qint64 later)
{
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The counter is shared by every copy of the clock. The first reading returns 0 and all later
    // ones return `later`, for example stepClock(5) gives 0, 5, 5, 5.
    return [calls, later] { return calls->fetch_add(1) == 0 ? qint64(0) : later; };
}

// A link inside a walk counts as a file of its own size: the length of the text it holds.
const QByteArray kLinkTarget = "../f.txt";

} // namespace

class TreeCountTest : public QObject {
    Q_OBJECT
private:
    // Holds the shared tree for every test. It is removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    TreeCount::Totals count(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names)
            paths.append(path(name));
        Recorder recorder;
        // The flag is never set, and no clock is passed, so the run ends on its own.
        const std::atomic<bool> cancelled = false;
        TreeCount::run(paths, cancelled, recorder.publish());
        const QList<Published> published = recorder.published();
        // A run that ends without a done publish reads as -1 in every field, which fails any
        // comparison.
        if (published.isEmpty() || !published.constLast().done)
            return {-1, -1, -1, -1};
        return published.constLast().totals;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // a: 10 + 5 (hidden) + 3 (in sub) + 7 (in a hidden folder) bytes and a link to a file.
        TestFiles::createFiles(m_dir.path(), {{u"a/sub/"_s},
                                              {u"a/.dotfolder/"_s},
                                              {u"b/"_s},
                                              {u"a/one"_s, QByteArray(10, 'x')},
                                              {u"a/.hiddenfile"_s, QByteArray(5, 'x')},
                                              {u"a/sub/three"_s, QByteArray(3, 'x')},
                                              {u"a/.dotfolder/seven"_s, QByteArray(7, 'x')},
                                              {u"f.txt"_s, QByteArray(4, 'x')}});
        // a/linkToFile points up to f.txt. The top-level links are the listed items of the later
        // rows.
        QCOMPARE(::symlink(kLinkTarget.constData(), QFile::encodeName(path(u"a/linkToFile"_s)).constData()), 0);
        QCOMPARE(::symlink("a", QFile::encodeName(path(u"linkToFolder"_s)).constData()), 0);
        QCOMPARE(::symlink("f.txt", QFile::encodeName(path(u"linkToFile"_s)).constData()), 0);
    }

    void countsWhatItemsHold_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<qint64>("files");
        QTest::addColumn<qint64>("folders");
        QTest::addColumn<qint64>("bytes");
        // 10 + 5 + 3 + 7 + 8 = 33 bytes.
        const qint64 inA = 10 + 5 + 3 + 7 + kLinkTarget.size();
        // With one folder listed, only its contents count: one, .hiddenfile, three, seven and
        // linkToFile are 5 files, and sub and .dotfolder are 2 folders.
        QTest::newRow("one folder: not itself, hidden entries included") << QStringList{u"a"_s} << qint64(5) << qint64(2) << inA;
        // With several items listed, each listed folder counts too: 2 + a + b = 4 folders, 5 +
        // f.txt = 6 files, 33 + 4 = 37 bytes.
        QTest::newRow("two folders and a file") << QStringList{u"a"_s, u"b"_s, u"f.txt"_s} << qint64(6) << qint64(4) << inA + 4;
        QTest::newRow("an empty folder") << QStringList{u"b"_s} << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("a listed link to a folder is one folder, not entered") << QStringList{u"linkToFolder"_s} << qint64(0) << qint64(1) << qint64(0);
        // The link holds "f.txt", so it counts as 5 bytes, not the 4 bytes of its target.
        QTest::newRow("a listed link to a file is a file of its own size") << QStringList{u"linkToFile"_s} << qint64(1) << qint64(0) << qint64(5);
        QTest::newRow("a missing item is a file of no size") << QStringList{u"missing"_s} << qint64(1) << qint64(0) << qint64(0);
    }
    void countsWhatItemsHold()
    {
        QFETCH(QStringList, names);
        QFETCH(qint64, files);
        QFETCH(qint64, folders);
        QFETCH(qint64, bytes);
        const TreeCount::Totals totals = count(names);
        QCOMPARE(totals.files, files);
        QCOMPARE(totals.folders, folders);
        QCOMPARE(totals.bytes, bytes);
    }

    // Allocated sizes come from the blocks a file holds, not from its length.
    void onDiskCountsAllocatedBlocks()
    {
        const QString sparse = path(u"sparse/big"_s);
        QVERIFY(QDir(m_dir.path()).mkpath(u"sparse"_s));
        QFile file(sparse);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Growing the file by resize writes no data, so its 64 MiB length has few blocks behind
        // it.
        QVERIFY(file.resize(64 << 20));
        file.close();
        TestFiles::write(path(u"sparse/full"_s), QByteArray(8192, 'x'));
        const TreeCount::Totals totals = count({u"sparse"_s});
        // The length total is 67108864 + 8192 = 67117056 bytes.
        QCOMPARE(totals.bytes, qint64((64 << 20) + 8192));
        // Allocated bytes must cover at least the 8192 written bytes yet stay below 1 MiB, far
        // under the sparse length.
        QVERIFY2(totals.onDisk >= 8192 && totals.onDisk < (1 << 20), qPrintable(QString::number(totals.onDisk)));
    }

    void listedItemsPublishOnlyTheirFinalTotals()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 200; ++i) {
            paths.append(dir.filePath(QString::number(i)));
            TestFiles::touch(paths.constLast());
        }
        Recorder recorder;
        const std::atomic<bool> cancelled = false;
        // Every reading of the clock is a minute later: only walks publish on their way.
        auto minutes = std::make_shared<std::atomic<qint64>>(0);
        // fetch_add returns the value before adding, so readings go 0, 60e9, 120e9 ns and so on.
        TreeCount::run(paths, cancelled, recorder.publish(), [minutes] { return minutes->fetch_add(60'000'000'000); });
        const QList<Published> published = recorder.published();
        // Even though every reading is past the interval, 200 listed files bring exactly one
        // publish, the final one.
        QCOMPARE(published.size(), 1);
        QVERIFY(published.constFirst().done);
        QCOMPARE(published.constFirst().totals.files, 200);
    }

    void walksPublishOnlyAfterMoreThanTheInterval_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<int>("runningPublishes");
        // The boundary is strict: an elapsed time equal to kPublishIntervalNs gives no running
        // publish, and one nanosecond more gives exactly one.
        QTest::newRow("exactly the interval") << TreeCount::kPublishIntervalNs << 0;
        QTest::newRow("just over the interval") << TreeCount::kPublishIntervalNs + 1 << 1;
    }
    void walksPublishOnlyAfterMoreThanTheInterval()
    {
        QFETCH(qint64, elapsed);
        QFETCH(int, runningPublishes);
        Recorder recorder;
        const std::atomic<bool> cancelled = false;
        // The clock stops at `elapsed`: once a publish has been made there, no later entry is
        // more than the interval after it.
        TreeCount::run({path(u"a"_s)}, cancelled, recorder.publish(), stepClock(elapsed));
        const QList<Published> published = recorder.published();
        QCOMPARE(published.size(), runningPublishes + 1);
        for (int i = 0; i < runningPublishes; ++i)
            QVERIFY(!published.at(i).done);
        QVERIFY(published.constLast().done);
        // The final total still holds all 5 files of a.
        QCOMPARE(published.constLast().totals.files, 5);
    }

    void aCancelledCountPublishesNothingMore()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 50; ++i)
            TestFiles::touch(dir.filePath(u"folder/"_s + QString::number(i)));
        std::atomic<bool> cancelled = false;
        Recorder recorder;
        const TreeCount::Publish publish = recorder.publish();
        auto minutes = std::make_shared<std::atomic<qint64>>(0);
        // The first running publish closes the window.
        TreeCount::run(
            {dir.filePath(u"folder"_s)}, cancelled,
            [&](const TreeCount::Totals& totals, bool done) {
                publish(totals, done);
                cancelled = true;
            },
            [minutes] { return minutes->fetch_add(60'000'000'000); });
        const QList<Published> published = recorder.published();
        QCOMPARE(published.size(), 1);
        QVERIFY(!published.constFirst().done);

        Recorder before;
        // A run started with the flag already set publishes nothing at all.
        TreeCount::run({dir.filePath(u"folder"_s)}, cancelled, before.publish());
        QVERIFY(before.published().isEmpty());
    }

    void pseudoFileSystemsAreNotEntered()
    {
        Recorder recorder;
        const std::atomic<bool> cancelled = false;
        // /proc and /sys are counted as 2 folders but never walked, so no files or bytes are
        // added.
        TreeCount::run({u"/proc"_s, u"/sys"_s}, cancelled, recorder.publish());
        const QList<Published> published = recorder.published();
        QCOMPARE(published.size(), 1);
        QCOMPARE(published.constFirst().totals.files, 0);
        QCOMPARE(published.constFirst().totals.folders, 2);
        QCOMPARE(published.constFirst().totals.bytes, 0);
    }

    // A bind mount leads into a kernel view from an ordinary folder: it is known by its type.
    void pseudoFileSystemsReachedThroughABindMountAreNotEntered_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("proc") << u"/proc"_s;
        QTest::newRow("sysfs") << u"/sys"_s;
    }
    void pseudoFileSystemsReachedThroughABindMountAreNotEntered()
    {
        QFETCH(QString, view);
        QTemporaryDir dir;
        TestFiles::createFiles(dir.path(), {{u"scratch/a"_s, QByteArray(10, 'a')}, {u"scratch/view/"_s}});
        const BindMount bound(view, dir.filePath(u"scratch/view"_s));
        if (!bound.mounted())
            QSKIP("cannot bind-mount here (needs root)");
        Recorder recorder;
        const std::atomic<bool> cancelled = false;
        // The bound view counts as one folder and is not entered, and a is the only file. size
        // reports a's 10 bytes.
        TreeCount::run({dir.filePath(u"scratch"_s)}, cancelled, recorder.publish());
        const QList<Published> published = recorder.published();
        QVERIFY(!published.isEmpty());
        QCOMPARE(published.constLast().totals.files, 1);
        QCOMPARE(published.constLast().totals.folders, 1);
        QCOMPARE(TreeCount::size(dir.filePath(u"scratch"_s)), qint64(10));
    }

    void sizeCountsTheTreeOnce()
    {
        QTemporaryDir dir;
        TestFiles::createFiles(dir.path(), {{u"f/g/"_s}, {u"f/a"_s, QByteArray(10, 'a')}, {u"f/g/b"_s, QByteArray(20, 'b')}});
        // A link inside the tree counts as itself, never as what it points to.
        const QByteArray up = QFile::encodeName(dir.filePath(u"f"_s));
        // The link stores f's absolute path, so following it would loop back into f.
        QCOMPARE(::symlink(up.constData(), QFile::encodeName(dir.filePath(u"f/g/up"_s)).constData()), 0);
        // The total is 10 + 20 bytes plus the length of the stored path.
        QCOMPARE(TreeCount::size(dir.filePath(u"f"_s)), 30 + up.size());
        // A missing item and /proc both report 0.
        QCOMPARE(TreeCount::size(dir.filePath(u"missing"_s)), qint64(0));
        QCOMPARE(TreeCount::size(u"/proc"_s), qint64(0));
    }
};

PELMORA_SERVICE_TEST_MAIN(TreeCountTest)
#include "tst_treecount.moc"
