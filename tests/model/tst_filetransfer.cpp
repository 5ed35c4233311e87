/*
 * Checks FileTransfer::run, the engine that copies or moves a list of items into a folder on a
 * worker. When it ends it calls done with the pairs it carried out and a line for each item that
 * failed. A run makes a FileOperation record, found here as the application's only direct
 * FileOperation child, which the Hooks progress callbacks receive to show and close a panel; a run
 * that did something posts filesChanged once at the end. setProgressProbeForTesting installs a
 * callback the worker calls as it copies bytes; the tests use it to cancel mid-file, hold the
 * worker, throw or shrink a source, and cleanup clears it and both hooks after each test. Tests
 * that need a second volume mount a small tmpfs through ScratchVolume and are skipped without
 * root.
 */
#include "MountsInTree.h"
#include "ScratchVolume.h"
#include "TestEnvironment.h"
#include "UndoStep.h"
#include "TestFiles.h"
#include "model/ErrorReasons.h"
#include "model/FileOperation.h"
#include "model/FileTransfer.h"
#include "model/Hooks.h"
#include "model/Lang.h"
#include "model/TarrowUndo.h"
#include "platform/FileSystem.h"
#include "platform/ItemAttributes.h"
#include "platform/LongJob.h"
#include "platform/Notifications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What one run's done hands over, plus whether done came at all.
struct Result {
    bool called = false;
    QList<FileTransfer::Pair> pairs;
    QStringList lines;
};

// Runs a job and hands back a record that fills in when `done` is called.
std::shared_ptr<Result> start(const QStringList& paths, const QString& dest, bool move)
{
    // The record is shared, so the callback's copy of it stays valid whether done comes before or
    // after start returns.
    auto result = std::make_shared<Result>();
    FileTransfer::run(paths, dest, move, [result](const QList<FileTransfer::Pair>& pairs, const QStringList& lines) {
        // A second call to done fails the test.
        QVERIFY(!result->called);
        result->called = true;
        result->pairs = pairs;
        result->lines = lines;
    });
    return result;
}

// The destination side of each pair, in the order done gave them.
QStringList targets(const QList<FileTransfer::Pair>& pairs)
{
    QStringList list;
    for (const auto& pair : pairs)
        list << pair.to;
    return list;
}

} // namespace

class FileTransferTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Refusal lines, such as the one for a folder put into itself, are checked in their pt
    // wording.
    void initTestCase() { Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt")}); }

    void cleanup()
    {
        // Several tests install hooks and probes that capture their locals by reference, and those
        // locals are gone by the next test.
        Hooks::showProgress = nullptr;
        Hooks::closeProgress = nullptr;
        FileTransfer::setProgressProbeForTesting(nullptr);
    }

    // A taken name, also one held by a dangling link, is never written: the copy is numbered.
    void clashesAreNumbered()
    {
        QTemporaryDir dir;
        // Both names are taken in dest: relatório.pdf by a file with other content, and b.txt by a
        // link to pointee, which does not exist.
        TestFiles::createFiles(dir.path(), {{u"dest/"_s},
                                            {u"relatório.pdf"_s, "novo"},
                                            {u"dest/relatório.pdf"_s, "antigo"},
                                            {u"b.txt"_s, "b"}});
        const QString pointee = dir.filePath(QStringLiteral("pointee"));
        QCOMPARE(symlink(QFile::encodeName(pointee).constData(), QFile::encodeName(dir.filePath(QStringLiteral("dest/b.txt"))).constData()), 0);

        QSignalSpy posts(&Notifications::shared(), &Notifications::filesChanged);
        const auto result = start({dir.filePath(QStringLiteral("relatório.pdf")), dir.filePath(QStringLiteral("b.txt"))},
                                  dir.filePath(QStringLiteral("dest")), false);
        QTRY_VERIFY(result->called);
        // Both copies are numbered 2, before the extension.
        QCOMPARE(targets(result->pairs), QStringList({dir.filePath(QStringLiteral("dest/relatório (2).pdf")), dir.filePath(QStringLiteral("dest/b (2).txt"))}));
        QVERIFY(result->lines.isEmpty());
        // The old file keeps its content and pointee is never created, so nothing was written
        // through the link.
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("dest/relatório.pdf"))), QByteArray("antigo"));
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("dest/relatório (2).pdf"))), QByteArray("novo"));
        QVERIFY(!TestFiles::exists(pointee));
        // One post for the whole run.
        QCOMPARE(posts.count(), 1);
    }

    void folderIntoItselfIsRefusedAlsoThroughALink()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("A"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        TestFiles::write(dir.filePath(QStringLiteral("x.txt")), "x");
        const QString link = dir.filePath(QStringLiteral("L"));
        // L is a relative link to A/sub, so all three destinations lie inside A.
        QCOMPARE(symlink("A/sub", QFile::encodeName(link).constData()), 0);

        for (const QString& dest : {folder + QStringLiteral("/sub"), folder, link}) {
            const auto result = start({folder, dir.filePath(QStringLiteral("x.txt"))}, dest, false);
            QTRY_VERIFY(result->called);
            QCOMPARE(result->lines, QStringList{QStringLiteral("A: não dá para colocar uma pasta dentro dela mesma.")});
            // For each destination A is refused with its one line, while x.txt is still copied and
            // gives the one pair.
            QCOMPARE(result->pairs.size(), 1);
        }
        // Nothing named A was made inside A/sub.
        QVERIFY(!TestFiles::exists(folder + QStringLiteral("/sub/A")));
    }

    void moveIntoTheSameFolderDoesNothingAtOnce()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("a.txt")), "a");
        QSignalSpy posts(&Notifications::shared(), &Notifications::filesChanged);
        const auto result = start({dir.filePath(QStringLiteral("a.txt"))}, dir.path(), true);
        // done is called before start returns, so no QTRY is needed; nothing is moved and nothing
        // is reported.
        QVERIFY(result->called);
        QVERIFY(result->pairs.isEmpty() && result->lines.isEmpty());
        // Even after a wait, no filesChanged is posted.
        QTest::qWait(50);
        QCOMPARE(posts.count(), 0);
    }

    void cancelDuringTheThirdOfFiveItems()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dest"))));
        QStringList sources;
        for (int i = 1; i <= 5; ++i) {
            sources << dir.filePath(QStringLiteral("item%1.bin").arg(i));
            // The third item is 32 MiB and the others 1000 bytes each, so a report can arrive
            // while the third is only partly copied.
            TestFiles::write(sources.last(), QByteArray(i == 3 ? 32 << 20 : 1000, char('0' + i)));
        }
        const QString third = sources.at(2);
        // Cancels at the first report from the third file that is past its start and short of its
        // end.
        FileTransfer::setProgressProbeForTesting([third](FileOperation& op, const QString& source, qint64 copied) {
            if (source == third && copied > 0 && copied < (32 << 20))
                op.cancel();
        });
        QSignalSpy posts(&Notifications::shared(), &Notifications::filesChanged);
        const auto result = start(sources, dir.filePath(QStringLiteral("dest")), false);
        QTRY_VERIFY(result->called);
        // Only the first two items are reported, and a cancel gives no line.
        QCOMPARE(targets(result->pairs), QStringList({dir.filePath(QStringLiteral("dest/item1.bin")), dir.filePath(QStringLiteral("dest/item2.bin"))}));
        QVERIFY(result->lines.isEmpty());
        // Hidden files are listed too, so a partial copy of the third under a hidden name would
        // show.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("dest"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("item1.bin"), QStringLiteral("item2.bin")}));
        // The source of the cancelled item is left whole.
        QCOMPARE(QFileInfo(third).size(), qint64(32 << 20));
        // The cancelled run still posts once.
        QTRY_COMPARE(posts.count(), 1);
    }

    // The last figures of a run reach the record before it is marked finished, however close
    // behind the figures before them they came: a panel must never end on a figure of the
    // middle of the run. Runs of many small files end with reports close together, so the
    // run is repeated.
    void lastFiguresArePublishedBeforeTheEnd()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(u"vazia"_s)));
        QVERIFY(QDir().mkpath(dir.filePath(u"pequenos"_s)));
        // 4000 files of 1 to 300 bytes (1 + i % 300), so the run ends with many small reports
        // close together.
        for (int i = 0; i < 4000; ++i)
            TestFiles::write(dir.filePath(u"pequenos/%1.txt"_s.arg(i)), QByteArray(1 + i % 300, 'p'));
        TestFiles::write(dir.filePath(u"grande1.bin"_s), QByteArray(6 << 20, 'g'));
        TestFiles::write(dir.filePath(u"grande2.bin"_s), QByteArray(3 << 20, 'h'));
        for (int run = 0; run < 20; ++run) {
            // The destination's own folder is refused, as it would go into itself; it holds no
            // bytes, so the run's total is that of what it copies.
            const QString box = dir.filePath(u"caixa%1"_s.arg(run));
            const QString dest = box + u"/destino"_s;
            QVERIFY(QDir().mkpath(dest));
            const QStringList sources{dir.filePath(u"vazia"_s), dir.filePath(u"pequenos"_s), box,
                                      dir.filePath(u"grande1.bin"_s), dir.filePath(u"grande2.bin"_s)};
            // Waits for the previous run's record to go away, so that the only record found after
            // start is this run's.
            QTRY_VERIFY(qApp->findChildren<FileOperation*>(Qt::FindDirectChildrenOnly).isEmpty());
            const auto result = start(sources, dest, false);
            const QList<FileOperation*> records = qApp->findChildren<FileOperation*>(Qt::FindDirectChildrenOnly);
            QCOMPARE(records.size(), 1);
            // The -1 starting values fail the checks below if finishedChanged never fires.
            struct Last {
                double fraction = -1;
                qint64 bytesLeft = -1;
                int itemsLeft = -1;
                QString remaining;
            };
            auto last = std::make_shared<Last>();
            FileOperation* op = records.first();
            // Reads the figures at the moment the record is marked finished.
            connect(op, &FileOperation::finishedChanged, this, [op, last] {
                *last = {op->fraction(), op->bytesLeft(), op->itemsLeft(), op->remainingText()};
            });
            QTRY_VERIFY_WITH_TIMEOUT(result->called, 60'000);
            // The one line is for the refused box.
            QCOMPARE(result->lines.size(), 1);
            QCOMPARE(last->fraction, 1.0);
            QCOMPARE(last->bytesLeft, qint64(0));
            QCOMPARE(last->remaining, u"Finalizando…"_s);
            // A refused item is never counted down.
            QCOMPARE(last->itemsLeft, 1);
        }
    }

    // Whatever the sources, a run that went through them ends its record at the whole and
    // nothing left, though the count at the start and the copy weigh them differently.
    void lastFiguresReadCompleteWhateverTheSources_data()
    {
        // Empty files add no bytes, the links point at missing targets, and a file cut short
        // copies fewer bytes than were counted; each kind must still end at the whole.
        QTest::addColumn<QString>("sources");
        QTest::newRow("empty files") << u"empty"_s;
        QTest::newRow("symbolic links") << u"links"_s;
        QTest::newRow("a file cut short while copied") << u"shrinking"_s;
    }
    void lastFiguresReadCompleteWhateverTheSources()
    {
        QFETCH(QString, sources);
        QTemporaryDir dir;
        const QString dest = dir.filePath(u"destino"_s);
        QVERIFY(QDir().mkpath(dest));
        QString source = dir.filePath(sources);
        if (sources == u"empty"_s) {
            for (int i = 0; i < 2000; ++i)
                TestFiles::touch(source + u"/%1.txt"_s.arg(i));
        } else if (sources == u"links"_s) {
            QVERIFY(QDir().mkpath(source));
            for (int i = 0; i < 300; ++i)
                QVERIFY(QFile::link(u"../somewhere/far/away/%1.txt"_s.arg(i), source + u"/%1"_s.arg(i)));
        } else {
            source += u".bin"_s;
            TestFiles::write(source, QByteArray(qint64(32) << 20, 's'));
            // At the first report of the copy another program cuts the file short.
            FileTransfer::setProgressProbeForTesting([source, cut = false](FileOperation&, const QString&, qint64) mutable {
                // std::exchange sets cut and returns its old value, so the truncation from 32 MiB
                // to 4 MiB happens only at the first report.
                if (!std::exchange(cut, true))
                    ::truncate(QFile::encodeName(source).constData(), 4 << 20);
            });
        }
        QTRY_VERIFY(qApp->findChildren<FileOperation*>(Qt::FindDirectChildrenOnly).isEmpty());
        const auto result = start({source}, dest, false);
        const QList<FileOperation*> records = qApp->findChildren<FileOperation*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(records.size(), 1);
        FileOperation* op = records.first();
        auto last = std::make_shared<std::pair<double, qint64>>(-1, -1);
        connect(op, &FileOperation::finishedChanged, this, [op, last] { *last = {op->fraction(), op->bytesLeft()}; });
        QTRY_VERIFY_WITH_TIMEOUT(result->called, 30'000);
        // None of the three kinds of source gives a line.
        QCOMPARE(result->lines, QStringList());
        QCOMPARE(last->first, 1.0);
        QCOMPARE(last->second, qint64(0));
    }

    void quickJobShowsNoPanel()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("a.txt")), "a");
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dest"))));
        int calls = 0;
        // Both hooks count into one number, so any call at all fails the test.
        Hooks::showProgress = [&calls](FileOperation*) { ++calls; };
        Hooks::closeProgress = [&calls](FileOperation*) { ++calls; };
        const auto result = start({dir.filePath(QStringLiteral("a.txt"))}, dir.filePath(QStringLiteral("dest")), false);
        QTRY_VERIFY(result->called);
        // Past the moment the panel would have appeared.
        QTest::qWait(700);
        QCOMPARE(calls, 0);
    }

    void longJobShowsThePanelOnceAndClosesItOnce()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("a.bin")), QByteArray(1 << 20, 'a'));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dest"))));
        QList<FileOperation*> shown;
        QList<FileOperation*> closed;
        Hooks::showProgress = [&shown](FileOperation* op) { shown << op; };
        Hooks::closeProgress = [&closed](FileOperation* op) {
            QVERIFY(op->finished());
            closed << op;
        };
        // The worker stays inside its copy until the panel has been shown.
        auto release = std::make_shared<QSemaphore>();
        // Each probe call takes a permit, so the worker waits inside its copy until the test
        // releases it.
        FileTransfer::setProgressProbeForTesting([release](FileOperation&, const QString&, qint64) { release->acquire(); });
        const auto result = start({dir.filePath(QStringLiteral("a.bin"))}, dir.filePath(QStringLiteral("dest")), false);
        QTRY_COMPARE(shown.size(), 1);
        // The panel comes up while the worker is held, titled in pt for one item copied, and it is
        // not closed yet.
        QCOMPARE(shown.first()->title(), QStringLiteral("Copiando 1 item"));
        QVERIFY(closed.isEmpty());
        // Handing out 1000 permits at once lets the worker's later probe calls through.
        release->release(1000);
        QTRY_VERIFY(result->called);
        // The panel closes once, for the same record, and closeProgress checks that the record is
        // already finished.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first(), shown.first());
        QCOMPARE(shown.size(), 1);
    }

    // A run whose worker throws still ends: its done hears of it once, with what went wrong,
    // and files-changed goes out as after any run.
    void thrownRunStillEnds()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("a.bin")), QByteArray(1 << 20, 'a'));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dest"))));
        FileTransfer::setProgressProbeForTesting([](FileOperation&, const QString&, qint64) {
            throw std::runtime_error("disk on fire");
        });
        // The engine logs the exception's text as a warning; the test also fails if that warning
        // is not logged.
        QTest::ignoreMessage(QtWarningMsg, "A background job failed: disk on fire");
        QSignalSpy posts(&Notifications::shared(), &Notifications::filesChanged);
        const auto result = start({dir.filePath(QStringLiteral("a.bin"))}, dir.filePath(QStringLiteral("dest")), false);
        QTRY_VERIFY(result->called);
        // done gets the exception's text as its one line, and the run posts once as any run does.
        QCOMPARE(result->lines, QStringList{QStringLiteral("disk on fire")});
        QCOMPARE(posts.count(), 1);
    }

    // At quit the program cancels and waits: when the call returns, no partial copy is left.
    void cancelAllAndWaitLeavesNothingPartial()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("big.bin")), QByteArray(32 << 20, 'b'));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dest"))));
        // The flag is atomic because the worker sets it while the main thread polls it.
        std::atomic<bool> copying{false};
        FileTransfer::setProgressProbeForTesting([&copying](FileOperation& op, const QString&, qint64) {
            copying = true;
            // The probe spins until the record is cancelled, keeping the worker in the middle of
            // its copy.
            while (!op.isCancelled())
                QThread::yieldCurrentThread();
        });
        const auto result = start({dir.filePath(QStringLiteral("big.bin"))}, dir.filePath(QStringLiteral("dest")), false);
        QTRY_VERIFY(copying);
        // Returns only after the cancelled copy has stopped writing; the empty destination and the
        // whole source are checked right after, with no wait.
        LongJob::cancelAllAndWaitForWrites();
        QVERIFY(QDir(dir.filePath(QStringLiteral("dest"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("big.bin"))).size(), qint64(32 << 20));
        // done still comes afterwards.
        QTRY_VERIFY(result->called);
    }

    // A locked item stays where it is, named by its line; a copy of it is made as of any item,
    // and unlocking the copy gives back the write bits the original's lock took.
    void aLockedItemIsCopiedButNeverMoved()
    {
        QTemporaryDir dir;
        TestFiles::createFiles(dir.path(), {{u"to/"_s}, {u"kept.txt"_s, "k"}, {u"free.txt"_s, "f"}});
        const QString kept = dir.filePath(u"kept.txt"_s);
        // 0666 gives write bits to group and others, so WriteOther on the unlocked copy shows they
        // came back.
        QVERIFY(::chmod(QFile::encodeName(kept).constData(), 0666) == 0);
        QCOMPARE(TestFiles::onWorker([&] { return ItemAttributes::setLocked(kept, true); }), 0);

        const auto moved = start({kept, dir.filePath(u"free.txt"_s)}, dir.filePath(u"to"_s), true);
        QTRY_VERIFY(moved->called);
        // The move refuses the locked item with the EPERM reason and leaves it unchanged, while
        // free.txt moves.
        QCOMPARE(moved->lines, QStringList{u"kept.txt: "_s + ErrorReasons::reason(EPERM)});
        QCOMPARE(targets(moved->pairs), QStringList{dir.filePath(u"to/free.txt"_s)});
        QCOMPARE(TestFiles::read(kept), QByteArray("k"));

        const auto copied = start({kept}, dir.filePath(u"to"_s), false);
        QTRY_VERIFY(copied->called);
        QVERIFY(copied->lines.isEmpty());
        const QString copy = dir.filePath(u"to/kept.txt"_s);
        QCOMPARE(TestFiles::read(copy), QByteArray("k"));
        // The copy comes out locked too.
        QVERIFY(TestFiles::onWorker([&] { return ItemAttributes::isLocked(copy); }));
        QCOMPARE(TestFiles::onWorker([&] { return ItemAttributes::setLocked(copy, false); }), 0);
        QVERIFY(QFileInfo(copy).permissions().testFlag(QFile::WriteOther));
    }

    void moveAcrossVolumes()
    {
        ScratchVolume volume(QStringLiteral("8m"));
        if (!volume.mounted())
            QSKIP("a tmpfs can only be mounted as root");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Fotos"));
        QVERIFY(QDir().mkpath(folder));
        TestFiles::write(folder + QStringLiteral("/a.jpg"), QByteArray(100'000, 'a'));
        TestFiles::write(dir.filePath(QStringLiteral("b.txt")), "b");
        // Confirms the two folders are on different volumes, so the move has to copy and then
        // remove.
        QVERIFY(!TestFiles::onWorker([&] { return FileTransfer::sameVolume(dir.path(), volume.path()); }));

        const auto result = start({folder, dir.filePath(QStringLiteral("b.txt"))}, volume.path(), true);
        QTRY_VERIFY(result->called);
        QVERIFY(result->lines.isEmpty());
        QCOMPARE(targets(result->pairs), QStringList({volume.path() + QStringLiteral("/Fotos"), volume.path() + QStringLiteral("/b.txt")}));
        QCOMPARE(TestFiles::read(volume.path() + QStringLiteral("/Fotos/a.jpg")), QByteArray(100'000, 'a'));
        // Both the folder and the file are gone from the source side.
        QVERIFY(!TestFiles::exists(folder));
        QVERIFY(!TestFiles::exists(dir.filePath(QStringLiteral("b.txt"))));
    }

    // The source side of a move across volumes stops at mounts inside the folder: they stay
    // with what they show, each named by one line; the copy is whole and is reported.
    void moveAcrossVolumesLeavesMountsInsideTheSource()
    {
        ScratchVolume volume(QStringLiteral("8m"));
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Projeto"));
        const MountsInTree mounts(folder);
        if (!volume.mounted() || !mounts.mounted())
            QSKIP("mounting needs root");
        const auto result = start({folder}, volume.path(), true);
        QTRY_VERIFY(result->called);
        // The expected lines come from the helper, one per mount point with the EBUSY reason, and
        // the folder is still reported as moved.
        QCOMPARE(result->lines, mounts.lines(ErrorReasons::reason(EBUSY)));
        QCOMPARE(targets(result->pairs), QStringList{volume.path() + QStringLiteral("/Projeto")});
        QVERIFY(mounts.onlyMountsLeft());
        QCOMPARE(TestFiles::read(volume.path() + QStringLiteral("/Projeto/sub/scratch/inside.txt")), QByteArray("inside"));
        QCOMPARE(TestFiles::read(volume.path() + QStringLiteral("/Projeto/sub/deeper/c.txt")), QByteArray("content"));
    }

    // The source side of a move across volumes keeps a locked item inside the folder, named by
    // one line, with the folders that hold it; the copy is whole and is reported.
    void moveAcrossVolumesKeepsLockedItemsInsideTheSource()
    {
        ScratchVolume volume(QStringLiteral("8m"));
        if (!volume.mounted())
            QSKIP("a tmpfs can only be mounted as root");
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"Projeto"_s);
        TestFiles::createFiles(folder, {{u"docs/locked.txt"_s, "kept"}, {u"docs/free.txt"_s}, {u"src/a.c"_s}});
        QCOMPARE(TestFiles::onWorker([&] { return ItemAttributes::setLocked(folder + u"/docs/locked.txt"_s, true); }), 0);
        const auto result = start({folder}, volume.path(), true);
        QTRY_VERIFY(result->called);
        // One line names the locked file alone, and the folder is still reported as moved.
        QCOMPARE(result->lines, QStringList{u"locked.txt: "_s + ErrorReasons::reason(EPERM)});
        QCOMPARE(targets(result->pairs), QStringList{volume.path() + u"/Projeto"_s});
        QCOMPARE(TestFiles::read(volume.path() + u"/Projeto/docs/locked.txt"_s), QByteArray("kept"));
        QCOMPARE(TestFiles::read(volume.path() + u"/Projeto/src/a.c"_s), QByteArray("content"));
        // Of the source only docs is left, holding only the locked file.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"docs"_s});
        QCOMPARE(QDir(folder + u"/docs"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"locked.txt"_s});
    }

    // Undoing a move across volumes copies back in the engine, off the window's thread, with
    // its panel and cancel; a cancelled undo leaves the item where the move put it.
    void undoOfAMoveAcrossVolumesRunsInTheEngine_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("completes") << false;
        QTest::newRow("cancelled") << true;
    }
    void undoOfAMoveAcrossVolumesRunsInTheEngine()
    {
        QFETCH(bool, cancel);
        ScratchVolume volume(QStringLiteral("16m"));
        if (!volume.mounted())
            QSKIP("a tmpfs can only be mounted as root");
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("video.bin"));
        const QByteArray content(4 << 20, 'v');
        TestFiles::write(original, content);
        const auto moved = start({original}, volume.path(), true);
        QTRY_VERIFY(moved->called);
        const QString there = volume.path() + QStringLiteral("/video.bin");
        QVERIFY(TestFiles::exists(there));
        // Records the move the way a finished run would, so undoStep has it to take back.
        TarrowUndo::record(UndoAction::move(moved->pairs));

        QList<FileOperation*> shown;
        Hooks::showProgress = [&shown](FileOperation* op) { shown << op; };
        auto entered = std::make_shared<QSemaphore>();
        auto release = std::make_shared<QSemaphore>();
        // entered tells the test that the worker is inside the copy back, and release holds it
        // there until the panel is checked; with cancel set, the probe then cancels the record.
        FileTransfer::setProgressProbeForTesting([entered, release, cancel](FileOperation& op, const QString&, qint64) {
            entered->release();
            release->acquire();
            if (cancel)
                op.cancel();
        });
        QStringList later;
        // undoStep returns no failure at once, since the copy back runs as a long job; failures
        // found later go to the callback.
        QCOMPARE(undoStep([&later](const QString& failure) { later << failure; }), std::nullopt);
        QVERIFY(entered->tryAcquire(1, 5000));
        // The window's thread is free while the copy runs: its panel comes up.
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->title(), QStringLiteral("Movendo 1 item"));
        release->release(1000);
        // A cancelled undo leaves the file on the volume and nothing at the old path.
        if (cancel) {
            QTRY_COMPARE(LongJob::runningCount(), 0);
            QCOMPARE(TestFiles::read(there), content);
            QVERIFY(!TestFiles::exists(original));
        } else {
            // A finished undo puts the file back and removes it from the volume.
            QTRY_VERIFY(TestFiles::exists(original) && !TestFiles::exists(there));
            QCOMPARE(TestFiles::read(original), content);
        }
        QTRY_COMPARE(LongJob::runningCount(), 0);
        QCoreApplication::processEvents();
        // Neither outcome reports a failure later.
        QVERIFY(later.isEmpty());
    }

    // An undo reports the system's reason alone: the old name taken again is said to be taken,
    // in the window's language, and the item stays where the move put it.
    void undoAcrossVolumesIntoATakenNameSaysWhy_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pt") << QStringLiteral("pt") << QStringLiteral("O arquivo já existe");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("File exists");
    }
    void undoAcrossVolumesIntoATakenNameSaysWhy()
    {
        QFETCH(QString, language);
        QFETCH(QString, reason);
        ScratchVolume volume(QStringLiteral("16m"));
        if (!volume.mounted())
            QSKIP("a tmpfs can only be mounted as root");
        // Sets the window's language through the suite's Orvane.language text; the row's reason is
        // worded in that language.
        TestEnvironment::setSuiteText(QStringLiteral("Orvane.language"), language);
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("notas.txt"));
        TestFiles::write(original, "moved");
        const auto moved = start({original}, volume.path(), true);
        QTRY_VERIFY(moved->called);
        TarrowUndo::record(UndoAction::move(moved->pairs));
        // A new file now holds the old name, so moving back would replace it.
        TestFiles::write(original, "new");

        QStringList later;
        QCOMPARE(undoStep([&later](const QString& failure) { later << failure; }), std::nullopt);
        // The failure comes later, through the callback, as the reason alone.
        QTRY_COMPARE(later, QStringList{reason});
        QCOMPARE(TestFiles::read(original), QByteArray("new"));
        QCOMPARE(TestFiles::read(volume.path() + QStringLiteral("/notas.txt")), QByteArray("moved"));
        // Clears the setting so that later tests are not left with this row's language.
        TestEnvironment::setSuiteText(QStringLiteral("Orvane.language"), std::nullopt);
    }

    void fullTargetGivesALineAndNoPartialFile()
    {
        // A 1 MiB volume cannot hold the 3 MiB file.
        ScratchVolume volume(QStringLiteral("1m"));
        if (!volume.mounted())
            QSKIP("a tmpfs can only be mounted as root");
        QTemporaryDir dir;
        const QString big = dir.filePath(QStringLiteral("grande.bin"));
        TestFiles::write(big, QByteArray(3 << 20, 'g'));
        for (const bool move : {false, true}) {
            const auto result = start({big}, volume.path(), move);
            QTRY_VERIFY(result->called);
            // Copy and move fail alike, with one pt line and no pair.
            QCOMPARE(result->lines, QStringList{QStringLiteral("grande.bin: não foi possível copiar.")});
            QVERIFY(result->pairs.isEmpty());
            // Hidden and system entries are listed too, so no partial file of any kind is left;
            // the source keeps its size, so the failed move removed nothing.
            QVERIFY(QDir(volume.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
            QCOMPARE(QFileInfo(big).size(), qint64(3 << 20));
        }
    }

    // A socket inside a folder costs one line, not the folder. A move across volumes keeps a
    // source it could not copy whole.
    void uncopyableEntryGivesOneLine()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Projeto"));
        TestFiles::touch(folder + QStringLiteral("/a.txt"));
        TestFiles::socket(folder + QStringLiteral("/app.sock"));
        const QString dest = dir.filePath(QStringLiteral("dest"));
        QVERIFY(QDir().mkpath(dest));
        // The socket cannot be copied; its line carries the EOPNOTSUPP reason.
        const QStringList line{QStringLiteral("app.sock: ") + ErrorReasons::reason(EOPNOTSUPP)};

        auto result = start({folder}, dest, false);
        QTRY_VERIFY(result->called);
        QCOMPARE(result->lines, line);
        // The folder is still copied and reported, with a.txt inside.
        QCOMPARE(targets(result->pairs), QStringList{dest + QStringLiteral("/Projeto")});
        QVERIFY(TestFiles::exists(dest + QStringLiteral("/Projeto/a.txt")));

        ScratchVolume volume(QStringLiteral("8m"));
        if (!volume.mounted())
            QSKIP("a tmpfs can only be mounted as root");
        result = start({folder}, volume.path(), true);
        QTRY_VERIFY(result->called);
        QCOMPARE(result->lines, line);
        QCOMPARE(targets(result->pairs), QStringList{volume.path() + QStringLiteral("/Projeto")});
        // The move still reports the folder as its pair, but the source keeps both the socket and
        // a.txt, since it was not copied whole.
        QVERIFY(TestFiles::exists(folder + QStringLiteral("/app.sock")));
        QVERIFY(TestFiles::exists(folder + QStringLiteral("/a.txt")));
    }
};

PELMORA_TEST_MAIN(FileTransferTest)
#include "tst_filetransfer.moc"
