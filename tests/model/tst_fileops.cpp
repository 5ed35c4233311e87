/*
 * Checks FileOps, which picks free names, checks typed names, moves items to the Trash and deletes
 * them for good. It also checks TarrowUndo, the stack of recorded actions that undoStep walks
 * back. Trash and delete run off the main thread and later hand a list of lines, one per item that
 * failed, to a callback; linesOf waits for that and fails if the lines came back before the call
 * returned. In these tests a trash, a delete and an undo step each post
 * Notifications::filesChanged once, and the tests count those posts to tell whether an undo step
 * was left. init empties the stack first so that steps recorded by one test never shift another's
 * count.
 */
#include "MountsInTree.h"
#include "TestEnvironment.h"
#include "UndoStep.h"
#include "TestFiles.h"
#include "model/ErrorReasons.h"
#include "model/FileOps.h"
#include "model/Lang.h"
#include "model/TarrowUndo.h"
#include "model/UndoAction.h"
#include "platform/FileSystem.h"
#include "platform/ItemAttributes.h"
#include "platform/LongJob.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"
#include "platform/Queues.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QStringList infoFiles()
{
    // Each trashed item leaves one .trashinfo file in this folder, so counting them tells how many
    // items reached the Trash, and comparing with a snapshot tells whether undo took them out
    // again.
    const QString info = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/info");
    return QDir(info).entryList(QDir::Files);
}

// Undoes until the stack is empty, so every test starts from a known stack.
void emptyUndoStack()
{
    // A fresh spy each round sees only that step's post; the first step that posts nothing means
    // the stack is empty.
    for (;;) {
        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);
        undoStep();
        if (posted.isEmpty())
            return;
    }
}

// Runs an action that hands its lines on later, and waits for them. The action belongs off the
// main thread: lines handed over before it returned fail the test.
QStringList linesOf(const std::function<void(std::function<void(const QStringList& lines)> done)>& action)
{
    bool delivered = false;
    QStringList result;
    action([&](const QStringList& lines) {
        delivered = true;
        result = lines;
    });
    // If the callback has already run, the action did its work before returning, on this thread.
    if (delivered)
        QTest::qFail("the action ran on the main thread", __FILE__, __LINE__);
    // Waits up to 20 seconds for the lines.
    if (!QTest::qWaitFor([&delivered] { return delivered; }, 20'000))
        QTest::qFail("the action never ended", __FILE__, __LINE__);
    return result;
}

// Deletes the items for good and waits for the lines.
QStringList deleteAndWait(const QStringList& paths)
{
    return linesOf([&paths](auto done) { FileOps::deletePermanently(paths, std::move(done)); });
}

// Moves the items to the Trash and waits for the lines.
QStringList trashAndWait(const QStringList& paths)
{
    return linesOf([&paths](auto done) { FileOps::trash(paths, std::move(done)); });
}

} // namespace

class FileOpsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { emptyUndoStack(); }

    void uniqueURLSkipsTakenNames_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // A free name is used as it is; otherwise " (n)" goes before the last dot, counting from 2
        // past every taken number. A leading dot alone is no extension, so ".config" gets the
        // number at its end. "Fotos.2024" splits like a file with an extension, and "dados.tar.gz"
        // splits only at its last dot.
        QTest::newRow("free") << QStringList() << QStringLiteral("Nova pasta") << QStringLiteral("Nova pasta");
        QTest::newRow("folder name") << QStringList{QStringLiteral("Nova pasta"), QStringLiteral("Nova pasta (2)")}
                                     << QStringLiteral("Nova pasta") << QStringLiteral("Nova pasta (3)");
        QTest::newRow("extension") << QStringList{QStringLiteral("Relat\u00F3rio.pdf")} << QStringLiteral("Relat\u00F3rio.pdf")
                                   << QStringLiteral("Relat\u00F3rio (2).pdf");
        QTest::newRow("dotted folder") << QStringList{QStringLiteral("Fotos.2024")} << QStringLiteral("Fotos.2024")
                                       << QStringLiteral("Fotos (2).2024");
        QTest::newRow("leading dot only") << QStringList{QStringLiteral(".config")} << QStringLiteral(".config")
                                          << QStringLiteral(".config (2)");
        QTest::newRow("last extension only") << QStringList{QStringLiteral("dados.tar.gz")} << QStringLiteral("dados.tar.gz")
                                             << QStringLiteral("dados.tar (2).gz");
    }
    void uniqueURLSkipsTakenNames()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        for (const QString& existing : taken)
            TestFiles::write(folder.path() + QLatin1Char('/') + existing);
        // uniqueURL runs on a worker through onWorker and returns the whole path inside the
        // folder.
        QCOMPARE(TestFiles::onWorker([&] { return FileOps::uniqueURL(name, folder.path()); }), folder.path() + QLatin1Char('/') + expected);
    }

    void uniqueURLTreatsADanglingLinkAsTaken()
    {
        QTemporaryDir folder;
        // A link to a missing target still holds the name, so the next free name is numbered 2.
        QVERIFY(symlink("/nonexistent", Paths::encoded(folder.path() + QStringLiteral("/Nova pasta")).constData()) == 0);
        QCOMPARE(TestFiles::onWorker([&] { return FileOps::uniqueURL(QStringLiteral("Nova pasta"), folder.path()); }), folder.path() + QStringLiteral("/Nova pasta (2)"));
    }

    void validName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        // Blanks around a name are allowed, but a name of only blanks is not, including a no-break
        // space. " .. " is refused, so blanks are set aside before the dot names are checked.
        // Slash and colon are refused anywhere in the name.
        QTest::newRow("hidden") << QStringLiteral(".hidden") << true;
        QTest::newRow("three dots") << QStringLiteral("...") << true;
        QTest::newRow("blanks around") << QStringLiteral(" a ") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks only") << QStringLiteral(" \t\u00A0") << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral(" .. ") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("colon") << QStringLiteral("a:b") << false;
    }
    void validName()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(FileOps::validName(name), valid);
    }

    void trashReportsFailuresAndUndoesTheRestInOneStep()
    {
        QTemporaryDir folder;
        const QString a = folder.path() + QStringLiteral("/a");
        const QString b = folder.path() + QStringLiteral("/sub/b");
        const QString missing = folder.path() + QStringLiteral("/missing");
        TestFiles::write(a, "A");
        QVERIFY(QDir().mkpath(Paths::parent(b)));
        TestFiles::write(b, "B");
        const QStringList infosBefore = infoFiles();

        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);
        // One of the three items never existed and gives the only line; the other two, one of them
        // in a subfolder, still go to the Trash in the same run.
        const QStringList lines = trashAndWait({a, missing, b});
        QCOMPARE(lines, QStringList{QStringLiteral("missing: No such file or directory")});
        // One post for the whole run, and two new .trashinfo files for the two items that went.
        QCOMPARE(posted.size(), 1);
        QVERIFY(!TestFiles::exists(a));
        QVERIFY(!TestFiles::exists(b));
        QCOMPARE(infoFiles().size(), infosBefore.size() + 2);

        // One undo step brings both items back with their contents and removes their info files.
        QCOMPARE(undoStep(), std::nullopt);
        QCOMPARE(posted.size(), 2);
        QCOMPARE(TestFiles::read(a), QByteArray("A"));
        QCOMPARE(TestFiles::read(b), QByteArray("B"));
        QCOMPARE(infoFiles(), infosBefore);

        posted.clear();
        undoStep();
        QVERIFY2(posted.isEmpty(), "the trash was one undo step");
    }

    void emptyListsStillPostFilesChanged()
    {
        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);
        // Empty lists still call back, with no lines, and each still posts once.
        QVERIFY(trashAndWait({}).isEmpty());
        QVERIFY(deleteAndWait({}).isEmpty());
        QCOMPARE(posted.size(), 2);
        posted.clear();
        undoStep();
        QVERIFY2(posted.isEmpty(), "an empty trash records nothing");
    }

    void deletingNeverFollowsLinks()
    {
        QTemporaryDir folder;
        const QString target = folder.path() + QStringLiteral("/target");
        QVERIFY(QDir().mkpath(target + QStringLiteral("/deep")));
        TestFiles::write(target + QStringLiteral("/deep/kept.txt"));
        const QString link = folder.path() + QStringLiteral("/link");
        const QString tree = folder.path() + QStringLiteral("/tree");
        QVERIFY(QDir().mkpath(tree + QStringLiteral("/inner")));
        TestFiles::write(tree + QStringLiteral("/inner/gone.txt"));
        // Two links point at target: one is handed to the delete directly, the other sits inside
        // the tree being deleted.
        QVERIFY(symlink(Paths::encoded(target).constData(), Paths::encoded(link).constData()) == 0);
        QVERIFY(symlink(Paths::encoded(target).constData(), Paths::encoded(tree + QStringLiteral("/inner/link")).constData()) == 0);

        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);
        // Both links go, and the tree with them, but the file under their target is kept, so the
        // delete removed the links without going into what they point to.
        const QStringList lines = deleteAndWait({link, tree, folder.path() + QStringLiteral("/missing")});
        QCOMPARE(lines, QStringList{QStringLiteral("missing: No such file or directory")});
        QCOMPARE(posted.size(), 1);
        QVERIFY(!TestFiles::exists(link));
        QVERIFY(!TestFiles::exists(tree));
        QVERIFY(QFile::exists(target + QStringLiteral("/deep/kept.txt")));
    }

    // File systems mounted inside a deleted folder keep what they show: one line names each
    // mount point, and the rest of the folder goes.
    void deletingStopsAtMountsInside()
    {
        QTemporaryDir folder;
        const QString tree = folder.path() + QStringLiteral("/tree");
        // The helper sets up mounts under tree and reports whether it managed to; without them the
        // test is skipped.
        const MountsInTree mounts(tree);
        if (!mounts.mounted())
            QSKIP("mounting needs root");
        // The expected lines come from the helper, one per mount point, each with the EBUSY
        // reason.
        QCOMPARE(deleteAndWait({tree}), mounts.lines(ErrorReasons::reason(EBUSY)));
        QVERIFY(mounts.onlyMountsLeft());
    }

    // The lock refuses both as the system's own lock would, naming the item; the other items go.
    // The lines are worded when the window gets them, in the language of that moment, not in
    // the one the removal started in.
    void deletionLinesFollowTheLanguageWhenShown()
    {
        QTemporaryDir folder;
        Lang::setPreferredLanguagesForTesting(QStringList{u"pt-BR"_s});
        auto language = qScopeGuard([] { Lang::setPreferredLanguagesForTesting(std::nullopt); });
        std::optional<QStringList> lines;
        FileOps::deletePermanently({folder.filePath(u"missing"_s)}, [&lines](const QStringList& result) { lines = result; });
        // The removal ends here while pt is still preferred; its lines reach the callback only
        // after the switch to en, and they come out in en.
        Queues::longJobs().waitForDone();
        Lang::setPreferredLanguagesForTesting(QStringList{u"en"_s});
        QTRY_VERIFY(lines);
        QCOMPARE(*lines, QStringList{u"missing: No such file or directory"_s});
    }

    void lockedItemsAreNeitherTrashedNorDeleted()
    {
        QTemporaryDir folder;
        TestFiles::createFiles(folder.path(), {{u"kept.txt"_s}, {u"kept/"_s}, {u"kept/inner.txt"_s}, {u"free.txt"_s}, {u"free/"_s}});
        const QString file = folder.filePath(u"kept.txt"_s);
        const QString tree = folder.filePath(u"kept"_s);
        QCOMPARE(TestFiles::onWorker([&] { return ItemAttributes::setLocked(file, true); }), 0);
        QCOMPARE(TestFiles::onWorker([&] { return ItemAttributes::setLocked(tree, true); }), 0);
        // Shared tail of every refusal line: a colon, a space and the EPERM reason.
        const QString refused = u": "_s + ErrorReasons::reason(EPERM);

        // The trash refuses the locked file and the delete refuses the locked folder, each named
        // alone, while free.txt and free go.
        QCOMPARE(trashAndWait({file, folder.filePath(u"free.txt"_s)}), QStringList{u"kept.txt"_s + refused});
        QCOMPARE(deleteAndWait({tree, folder.filePath(u"free"_s)}), QStringList{u"kept"_s + refused});
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{u"kept"_s, u"kept.txt"_s}));
        // The locked folder is refused as a whole, so the file inside it stays too.
        QVERIFY(TestFiles::exists(folder.filePath(u"kept/inner.txt"_s)));

        // Only the item that reached the Trash is its step.
        QCOMPARE(undoStep(), std::nullopt);
        QVERIFY(TestFiles::exists(folder.filePath(u"free.txt"_s)));
        // The folder is unlocked again before the temporary folder is removed at the end of the
        // test.
        QCOMPARE(TestFiles::onWorker([&] { return ItemAttributes::setLocked(tree, false); }), 0);
    }

    // A folder deleted for good keeps each locked item inside it, named by one line, with the
    // folders that hold it; the rest of the folder goes.
    void deletingAFolderKeepsTheLockedItemsInside_data()
    {
        // The lock is either the one ItemAttributes sets or the system's immutable flag, which
        // needs root.
        QTest::addColumn<bool>("immutable");
        QTest::newRow("locked") << false;
        QTest::newRow("immutable") << true;
    }
    void deletingAFolderKeepsTheLockedItemsInside()
    {
        QFETCH(bool, immutable);
        QTemporaryDir folder;
        const QString tree = folder.filePath(u"Projeto"_s);
        TestFiles::createFiles(tree, {{u"docs/locked.txt"_s, "kept"}, {u"docs/free.txt"_s}, {u"src/a.c"_s}, {u"z.txt"_s}});
        const QString locked = tree + u"/docs/locked.txt"_s;
        if (immutable && !TestFiles::setImmutable(locked, true))
            QSKIP("the immutable flag needs root and a file system that keeps it");
        // Clears the flag at scope end, whichever kind of lock the row used.
        const auto unflag = qScopeGuard([&] { TestFiles::setImmutable(locked, false); });
        if (!immutable)
            QCOMPARE(TestFiles::onWorker([&] { return ItemAttributes::setLocked(locked, true); }), 0);

        // One line names the file alone rather than its path; of the tree only docs is left,
        // holding only the locked file with its content.
        QCOMPARE(deleteAndWait({tree}), QStringList{u"locked.txt: "_s + ErrorReasons::reason(EPERM)});
        QCOMPARE(QDir(tree).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"docs"_s});
        QCOMPARE(QDir(tree + u"/docs"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"locked.txt"_s});
        QCOMPARE(TestFiles::read(locked), QByteArray("kept"));
    }

    // A big tree goes in the background, among the long jobs a quit stops and waits for.
    void aBigTreeIsRemovedOffTheMainThread()
    {
        QTemporaryDir folder;
        // 20,000 empty files in 20 folders, f0 to f19; a folder is made when the index is a
        // multiple of 1000, before its first file, so index 4321 goes into f4.
        const auto makeTree = [](const QString& tree) {
            for (int index = 0; index < 20000; ++index) {
                if (index % 1000 == 0)
                    QDir().mkpath(tree + QStringLiteral("/f%1").arg(index / 1000));
                QFile(tree + QStringLiteral("/f%1/%2").arg(index / 1000).arg(index)).open(QIODevice::WriteOnly);
            }
        };
        const QString tree = folder.path() + QStringLiteral("/tree");
        const QString other = folder.path() + QStringLiteral("/other");
        makeTree(tree);
        makeTree(other);

        std::optional<QStringList> lines;
        FileOps::deletePermanently({tree}, [&lines](const QStringList& result) { lines = result; });
        // The removal counts as a long job as soon as deletePermanently returns.
        QCOMPARE(LongJob::runningCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(lines, 20'000);
        // A whole removal gives no lines.
        QCOMPARE(*lines, QStringList());
        QVERIFY(!TestFiles::exists(tree));

        bool delivered = false;
        FileOps::deletePermanently({other}, [&delivered](const QStringList&) { delivered = true; });
        // Cancels the second removal before it ends; processEvents lets a queued callback run if
        // there were one, and none arrives.
        LongJob::cancelAllAndWaitForWrites();
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        QVERIFY2(TestFiles::exists(other), "a quit stops the removal");
    }

    void undoKeepsTheLatestThirtyActions()
    {
        QTemporaryDir folder;
        // 31 creations are recorded onto a stack that holds 30.
        for (int index = 0; index < 31; ++index)
            TarrowUndo::record(UndoAction::create(folder.path() + QStringLiteral("/gone-") + QString::number(index)));
        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);
        for (int index = 0; index < 31; ++index)
            undoStep();
        // Only 30 of the 31 undo attempts post, so the oldest record was dropped.
        QCOMPARE(posted.size(), 30);
    }

    void undoingAMoveNeverReplacesAnything()
    {
        QTemporaryDir folder;
        const QString from = folder.path() + QStringLiteral("/old.txt");
        const QString to = folder.path() + QStringLiteral("/new.txt");
        const QString other = folder.path() + QStringLiteral("/other.txt");
        TestFiles::write(to, "renamed");
        TestFiles::write(from, "occupier");
        TestFiles::write(other + QStringLiteral(".moved"), "moved");
        // Two pairs are recorded as one move; undoing the first would put new.txt back on old.txt,
        // which is taken again.
        TarrowUndo::record(UndoAction::move({{from, to}, {other, other + QStringLiteral(".moved")}}));

        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);
        // That pair fails with the system's "File exists" and neither of its files changes, while
        // the second pair is still moved back; the step posts once.
        QCOMPARE(undoStep(), std::optional<QString>(QStringLiteral("File exists")));
        QCOMPARE(posted.size(), 1);
        QCOMPARE(TestFiles::read(from), QByteArray("occupier"));
        QCOMPARE(TestFiles::read(to), QByteArray("renamed"));
        QCOMPARE(TestFiles::read(other), QByteArray("moved"));

        posted.clear();
        undoStep();
        QVERIFY2(posted.isEmpty(), "a failed undo is not retried");
    }

    void undoLeavesALockedItemWhereItIs()
    {
        QTemporaryDir folder;
        const QString from = folder.filePath(u"old.txt"_s);
        const QString to = folder.filePath(u"new.txt"_s);
        TestFiles::write(to, "renamed");
        // Locking the renamed item makes undoing the rename fail with the EPERM reason.
        QCOMPARE(TestFiles::onWorker([&] { return ItemAttributes::setLocked(to, true); }), 0);
        TarrowUndo::record(UndoAction::rename(from, to));

        QCOMPARE(undoStep(), std::optional<QString>(ErrorReasons::reason(EPERM)));
        // Nothing is created under the old name, and the item keeps its content.
        QVERIFY(!TestFiles::exists(from));
        QCOMPARE(TestFiles::read(to), QByteArray("renamed"));
    }

    void undoingCreationsMovesThemToTheTrash()
    {
        QTemporaryDir folder;
        const QString made = folder.path() + QStringLiteral("/Nova pasta");
        const QString copied = folder.path() + QStringLiteral("/copy.txt");
        QVERIFY(QDir().mkdir(made));
        TestFiles::write(copied);
        TarrowUndo::record(UndoAction::create(made));
        // The copy record also names a path that no longer exists; the step still succeeds.
        TarrowUndo::record(UndoAction::copy({copied, folder.path() + QStringLiteral("/already gone")}));

        // The newer record goes first: the copy goes to the Trash, and the folder stays until the
        // next step.
        QCOMPARE(undoStep(), std::nullopt);
        QVERIFY(!TestFiles::exists(copied));
        QVERIFY(TestFiles::exists(made));
        QCOMPARE(undoStep(), std::nullopt);
        QVERIFY(!TestFiles::exists(made));
        // The folder is moved to the Trash rather than deleted, as its .trashinfo shows.
        QVERIFY(infoFiles().contains(QStringLiteral("Nova pasta.trashinfo")));
    }
};

PELMORA_TEST_MAIN(FileOpsTest)
#include "tst_fileops.moc"
