#include "HeldWatchAdd.h"
#include "TestEnvironment.h"
#include "platform/FolderWatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// A watch of `folder` once the kernel's watch is in place; none when the folder turned out not
// to be watchable.
std::unique_ptr<FolderWatch> watching(const QString& folder, std::function<void(const FolderWatch::Changes&)> changed)
{
    auto added = std::make_shared<std::atomic<int>>(-1);
    auto watch = FolderWatch::start(folder, std::move(changed), [added](bool watched) { *added = watched ? 1 : 0; });
    if (!QTest::qWaitFor([&added] { return *added >= 0; }, 5000) || *added == 0)
        return nullptr;
    return watch;
}

} // namespace

class FolderWatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void watchesOfOneFolderShareItsDescriptor()
    {
        QTemporaryDir dir;
        int first = 0;
        int second = 0;
        auto one = watching(dir.path(), [&](const FolderWatch::Changes&) { ++first; });
        auto other = watching(dir.path(), [&](const FolderWatch::Changes&) { ++second; });
        QVERIFY(one && other);
        // Dropping one watch must not remove the kernel's watch the other still uses.
        one.reset();
        QVERIFY(QFile(dir.filePath(u"a"_s)).open(QIODevice::WriteOnly));
        QTRY_COMPARE(second, 1);
        QCOMPARE(first, 0);
    }

    void aMissingFolderIsNotWatched()
    {
        QTemporaryDir dir;
        QVERIFY(!watching(dir.filePath(u"missing"_s), [](const FolderWatch::Changes&) {}));
        QVERIFY(QFile(dir.filePath(u"file"_s)).open(QIODevice::WriteOnly));
        QVERIFY(!watching(dir.filePath(u"file"_s), [](const FolderWatch::Changes&) {}));
        QCOMPARE(HeldWatchAdd::kernelWatchCount(), 0);
    }

    // A batch of events names the entries it added, removed or renamed; the folder's own
    // removal is a change of the whole folder.
    void changesNameTheirEntries()
    {
        QTemporaryDir parent;
        const QString folder = parent.filePath(u"watched"_s);
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile(folder + u"/old"_s).open(QIODevice::WriteOnly));
        QVERIFY(QFile(folder + u"/gone"_s).open(QIODevice::WriteOnly));
        FolderWatch::Changes seen;
        auto watch = watching(folder, [&](const FolderWatch::Changes& changes) {
            seen.names.unite(changes.names);
            seen.wholeFolder = seen.wholeFolder || changes.wholeFolder;
        });
        QVERIFY(watch);
        QVERIFY(QFile(folder + u"/new"_s).open(QIODevice::WriteOnly));
        QVERIFY(QFile::rename(folder + u"/old"_s, folder + u"/renamed"_s));
        QVERIFY(QFile::remove(folder + u"/gone"_s));
        const QSet<QString> expected{u"new"_s, u"old"_s, u"renamed"_s, u"gone"_s};
        QTRY_COMPARE(seen.names, expected);
        QVERIFY(!seen.wholeFolder);

        QVERIFY(QDir(folder).removeRecursively());
        QTRY_VERIFY(seen.wholeFolder);
    }

    // An entry written, truncated or touched in place is named too; a change of the folder's
    // own mode changes none of its entries.
    void changesInPlaceNameTheirEntries()
    {
        QTemporaryDir dir;
        for (const char* name : {"appended", "truncated", "touched", "chmodded"})
            QVERIFY(QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly));
        FolderWatch::Changes seen;
        auto watch = watching(dir.path(), [&](const FolderWatch::Changes& changes) {
            seen.names.unite(changes.names);
            seen.wholeFolder = seen.wholeFolder || changes.wholeFolder;
        });
        QVERIFY(watch);
        QFile appended(dir.filePath(u"appended"_s));
        QVERIFY(appended.open(QIODevice::Append));
        QCOMPARE(appended.write("more"), 4);
        appended.close();
        const auto path = [&dir](const char* name) { return QFile::encodeName(dir.filePath(QString::fromLatin1(name))); };
        QCOMPARE(::truncate(path("truncated").constData(), 0), 0);
        QCOMPARE(::utimensat(AT_FDCWD, path("touched").constData(), nullptr, 0), 0);
        QCOMPARE(::chmod(path("chmodded").constData(), 0600), 0);
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QSet<QString> expected{u"appended"_s, u"truncated"_s, u"touched"_s, u"chmodded"_s};
        QTRY_COMPARE(seen.names, expected);
        QVERIFY(!seen.wholeFolder);
    }

    // A file written in very many small pieces: the main thread hears of it in a few batches a
    // second (at most twenty), however fast the writes come.
    void aFloodOfWritesComesInFewBatches()
    {
        QTemporaryDir dir;
        const QByteArray log = QFile::encodeName(dir.filePath(u"log"_s));
        QVERIFY(QFile(dir.filePath(u"log"_s)).open(QIODevice::WriteOnly));
        int batches = 0;
        QSet<QString> names;
        auto watch = watching(dir.path(), [&](const FolderWatch::Changes& changes) {
            ++batches;
            names.unite(changes.names);
        });
        QVERIFY(watch);
        std::atomic<bool> written = false;
        QElapsedTimer writing;
        writing.start();
        std::thread writer([&] {
            const int fd = ::open(log.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            for (int n = 0; fd >= 0 && n < 200'000; ++n) {
                if (::write(fd, "x", 1) != 1)
                    break;
            }
            if (fd >= 0)
                ::close(fd);
            written = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(written, 60'000);
        writer.join();
        // The last events are read after a pause at most.
        QTest::qWait(100);
        const qint64 ms = writing.elapsed();
        QCOMPARE(names, QSet<QString>{u"log"_s});
        QVERIFY2(batches <= ms / 50 + 2, qPrintable(u"%1 batches in %2 ms"_s.arg(batches).arg(ms)));
    }

    // When the kernel's event queue overflows, events of any folder may be lost, so every
    // watch is told.
    void anOverflowReachesEveryWatch()
    {
        QFile limitFile(u"/proc/sys/fs/inotify/max_queued_events"_s);
        QVERIFY(limitFile.open(QIODevice::ReadOnly));
        const int limit = limitFile.readAll().trimmed().toInt();
        if (limit <= 0 || limit > 50000)
            QSKIP("the event queue is too long to overflow quickly here");
        QTemporaryDir busy;
        QTemporaryDir quiet;
        int busyCalls = 0;
        int quietCalls = 0;
        auto busyWatch = watching(busy.path(), [&](const FolderWatch::Changes&) { ++busyCalls; });
        bool quietWhole = false;
        auto quietWatch = watching(quiet.path(), [&](const FolderWatch::Changes& changes) {
            ++quietCalls;
            quietWhole = quietWhole || changes.wholeFolder;
        });
        const QByteArray base = QFile::encodeName(busy.path()) + "/f";
        for (int i = 0; i <= limit; ++i) {
            const int fd = ::open((base + QByteArray::number(i)).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        QTRY_VERIFY(quietCalls > 0);
        QVERIFY(busyCalls > 0);
        // Nothing tells which entries the lost events were about.
        QVERIFY(quietWhole);
    }

    // The kernel's watch is added off the main thread and may come late; it is taken whenever
    // it comes, and reports every change from then on.
    void aWatchThatComesLateIsTaken()
    {
        QTemporaryDir dir;
        HeldWatchAdd held(dir.path());
        std::atomic<int> added = -1;
        QSet<QString> names;
        auto watch = FolderWatch::start(dir.path(), [&](const FolderWatch::Changes& changes) { names.unite(changes.names); },
                                        [&](bool watched) { added = watched ? 1 : 0; });
        QVERIFY(watch);
        QVERIFY(held.reached());
        QTest::qWait(100);
        QCOMPARE(added.load(), -1);
        held.release();
        QTRY_COMPARE(added.load(), 1);
        QVERIFY(QFile(dir.filePath(u"after"_s)).open(QIODevice::WriteOnly));
        QTRY_VERIFY(names.contains(u"after"_s));
        QCOMPARE(HeldWatchAdd::kernelWatchCount(), 1);
    }

    // A watch given up while its kernel's watch is being added leaves no kernel's watch that
    // nobody owns, and never takes one from a watch of the same folder that lives on.
    void aWatchGivenUpWhileAddedLeavesNone_data()
    {
        QTest::addColumn<QString>("beside");
        QTest::newRow("alone") << u"none"_s;
        QTest::newRow("beside a watch that stays") << u"stays"_s;
        QTest::newRow("beside a watch given up first") << u"goes"_s;
    }
    void aWatchGivenUpWhileAddedLeavesNone()
    {
        QFETCH(QString, beside);
        QTemporaryDir dir;
        int otherCalls = 0;
        std::unique_ptr<FolderWatch> other;
        if (beside != u"none")
            other = watching(dir.path(), [&](const FolderWatch::Changes&) { ++otherCalls; });
        HeldWatchAdd held(dir.path());
        std::atomic<bool> added = false;
        int calls = 0;
        auto watch = FolderWatch::start(dir.path(), [&](const FolderWatch::Changes&) { ++calls; }, [&](bool) { added = true; });
        QVERIFY(held.reached());
        if (beside == u"goes") {
            // The kernel handed this add the watch the other holds; the other's end removes it.
            other.reset();
            held.release();
            QTRY_VERIFY(added.load());
            QCOMPARE(HeldWatchAdd::kernelWatchCount(), 1);
            QVERIFY(QFile(dir.filePath(u"file"_s)).open(QIODevice::WriteOnly));
            QTRY_COMPARE(calls, 1);
            watch.reset();
            QCOMPARE(HeldWatchAdd::kernelWatchCount(), 0);
            return;
        }
        watch.reset();
        held.release();
        QTRY_VERIFY(added.load());
        QTRY_COMPARE(HeldWatchAdd::kernelWatchCount(), beside == u"stays" ? 1 : 0);
        QVERIFY(QFile(dir.filePath(u"file"_s)).open(QIODevice::WriteOnly));
        if (other)
            QTRY_COMPARE(otherCalls, 1);
        QTest::qWait(100);
        QCOMPARE(calls, 0);
    }
};

PELMORA_TEST_MAIN(FolderWatchTest)
#include "tst_folderwatch.moc"
