/*
 * Checks the file actions a window's TarrowState carries out on its folder: new folder and text
 * file, copy or cut and paste, trash, copying paths, showing a folder in the desktop file manager,
 * and permanent delete. Each test builds items in a QTemporaryDir and opens a state on it through
 * listedWindow with the items to select. It then calls one action and checks the disk, the
 * clipboard, the selection and the window's message. Work that ends later is awaited with
 * jobsEnded or the QTRY macros, and undoStep walks back what the actions recorded, newest first.
 */
#include "ListedWindow.h"
#include "TestEnvironment.h"
#include "JobsEnded.h"
#include "TestFiles.h"
#include "UndoStep.h"
#include "model/ErrorReasons.h"
#include "model/FileClipboard.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "model/TarrowUndo.h"
#include "platform/DesktopFileManager.h"
#include "platform/FileSystem.h"
#include "platform/ItemAttributes.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cerrno>

using namespace Qt::StringLiterals;

class FileActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The names the actions choose and the refusal wording depend on the language, so every
    // expected string below is the pt one.
    void initTestCase() { Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt")}); }
    // One test hooks the folder shower with a lambda that writes to a local list; clearing the
    // hook after every test keeps it from being called once that list is gone.
    void cleanup() { DesktopFileManager::setShowerForTesting(std::nullopt); }

    void newItemsTakeTheNextFreeNameAndCanBeUndone()
    {
        QTemporaryDir dir;
        // "Nova pasta" and "Nova pasta (2)" are taken, so the new folder must be numbered 3. The
        // existing text file holds the four bytes "keep", and its size later shows that undo left
        // it alone.
        TestFiles::createFiles(dir.path(), {{u"Nova pasta/"_s}, {u"Nova pasta (2)/"_s},
                                            {u"Novo documento de texto.txt"_s, "keep"}});
        const auto state = listedWindow(dir.path());
        QVERIFY(state);
        state->newFolder();
        state->newTextFile();
        QVERIFY(jobsEnded());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Nova pasta (3)"))).isDir());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Novo documento de texto (2).txt"))).isFile());
        QVERIFY(!state->message());

        // undoStep gives no text when a step succeeds; the first call takes back the text file,
        // the second the folder, and the older text file stays.
        QVERIFY(!undoStep());
        QVERIFY(!undoStep());
        QVERIFY(!TestFiles::exists(dir.filePath(QStringLiteral("Nova pasta (3)"))));
        QVERIFY(!TestFiles::exists(dir.filePath(QStringLiteral("Novo documento de texto (2).txt"))));
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("Novo documento de texto.txt"))).size(), qint64(4));
    }

    void folderActionsDoNothingElsewhere()
    {
        // Hidden entries are listed too, so a dot-named item made in home would also show in the
        // comparison.
        const QStringList before = QDir(Places::home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // With an item on the clipboard a paste would have something to put into home, so the test
        // can check that it puts nothing there.
        FileClipboard::writeItems({TestEnvironment::root()}, false);
        TarrowState state{Place::home()};
        state.newFolder();
        state.newTextFile();
        state.paste();
        // Gives any job the actions might have started a moment to reach the disk before home is
        // listed again.
        QTest::qWait(50);
        QCOMPARE(QDir(Places::home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    void cutAndPasteIntoTheSameFolderMovesNothingAndEmptiesTheClipboard()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("a.txt")), "a");
        const auto state = listedWindow(dir.path(), {QStringLiteral("a.txt")});
        QVERIFY(state);
        state->copySelection(true);
        QVERIFY(FileClipboard::contents().cut);
        state->paste();
        // Pasting a cut into the folder it came from moves nothing, yet the clipboard is emptied
        // and the selection cleared; the folder still holds only a.txt.
        QVERIFY(FileClipboard::contents().urls.isEmpty());
        QVERIFY(state->selection().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
    }

    void pastedCopiesAreSelectedAndUndoTrashesThem()
    {
        QTemporaryDir dir;
        TestFiles::createFiles(dir.path(), {{u"from/"_s}, {u"to/"_s}, {u"from/a.txt"_s, "a"}});
        const auto source = listedWindow(dir.filePath(QStringLiteral("from")), {QStringLiteral("a.txt")});
        const auto target = listedWindow(dir.filePath(QStringLiteral("to")));
        QVERIFY(source && target);
        source->copySelection(false);
        target->paste();
        const QString copy = dir.filePath(QStringLiteral("to/a.txt"));
        // The copy ends in the background, so the check waits until the target window has selected
        // the new item.
        QTRY_COMPARE(target->selection(), QSet<QString>{copy});
        QVERIFY(TestFiles::exists(copy));
        // A copy leaves the clipboard as it was: the same items can be pasted again.
        QCOMPARE(FileClipboard::contents().urls, QStringList{dir.filePath(QStringLiteral("from/a.txt"))});

        // Undoing the paste moves the copy to the Trash under XDG_DATA_HOME rather than deleting
        // it, and the source stays where it was.
        QVERIFY(!undoStep());
        QVERIFY(!TestFiles::exists(copy));
        QVERIFY(TestFiles::exists(dir.filePath(QStringLiteral("from/a.txt"))));
        QVERIFY(TestFiles::exists(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/a.txt")));
    }

    // A cut and paste moves the others and leaves a locked item where it was, saying why; the
    // trash from the window does the same.
    void aLockedItemIsNeitherMovedByAPasteNorTrashed()
    {
        QTemporaryDir dir;
        TestFiles::createFiles(dir.path(), {{u"from/"_s}, {u"to/"_s}, {u"from/kept.txt"_s}, {u"from/free.txt"_s}});
        const QString kept = dir.filePath(u"from/kept.txt"_s);
        // onWorker runs the call off the main thread; setLocked must return 0 before the test goes
        // on.
        QCOMPARE(TestFiles::onWorker([&] { return ItemAttributes::setLocked(kept, true); }), 0);
        const auto source = listedWindow(dir.filePath(u"from"_s), {u"kept.txt"_s, u"free.txt"_s});
        const auto target = listedWindow(dir.filePath(u"to"_s));
        QVERIFY(source && target);
        // Each refused item gives a line of its name, a colon and the EPERM reason as ErrorReasons
        // words it.
        const QString refused = u"kept.txt: "_s + ErrorReasons::reason(EPERM);

        source->copySelection(true);
        target->paste();
        // The refusal is shown by the window that ran the paste, not by the one the items came
        // from, and only the moved item becomes selected there.
        QTRY_COMPARE(target->message(), std::optional<QString>(refused));
        QCOMPARE(target->selection(), QSet<QString>{dir.filePath(u"to/free.txt"_s)});
        QVERIFY(TestFiles::exists(kept));
        QVERIFY(!TestFiles::exists(dir.filePath(u"to/kept.txt"_s)));

        source->setSelection({kept});
        // false asks for the Trash rather than a permanent delete.
        source->deleteSelection(false);
        QTRY_COMPARE(source->message(), std::optional<QString>(refused));
        QVERIFY(TestFiles::exists(kept));
    }

    void copyPathTexts()
    {
        QTemporaryDir dir;
        for (const char* name : {"a", "b", "c"})
            TestFiles::write(dir.filePath(QLatin1String(name)), {});
        auto state = listedWindow(dir.path(), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QVERIFY(state);
        state->copyPath();
        // One line per item, in listing order.
        QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        // Sorting before comparing checks which paths were copied, one per line, without depending
        // on their order.
        lines.sort();
        QCOMPARE(lines, QStringList({dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")), dir.filePath(QStringLiteral("c"))}));
        state->setSelection({});
        state->copyPath();
        // With nothing selected the folder's own path is copied; the home place then gives empty
        // clipboard text.
        QCOMPARE(QGuiApplication::clipboard()->text(), dir.path());
        TarrowState home{Place::home()};
        home.copyPath();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    void openInFinderShowsTheHoldingFolder()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("a.txt")), {});
        QStringList shown;
        // The hook records each folder it is asked to show instead of opening one.
        DesktopFileManager::setShowerForTesting([&shown](const QString& folder) { shown << folder; });
        const auto state = listedWindow(dir.path(), {QStringLiteral("a.txt")});
        QVERIFY(state);
        state->openInFinder();
        state->setSelection({});
        state->openInFinder();
        TarrowState home{Place::home()};
        home.openInFinder();
        // A selected item shows the folder that holds it, not the item; with no selection the
        // window's own folder is shown, and home shows Places::home().
        QCOMPARE(shown, QStringList({dir.path(), dir.path(), Places::home()}));
    }

    void permanentDeleteOnlyAsksFirst()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("a.txt")), {});
        const auto state = listedWindow(dir.path(), {QStringLiteral("a.txt")});
        QVERIFY(state);
        // true asks for a permanent delete, which only fills confirmDelete with the paths to ask
        // about and leaves the file on disk.
        state->deleteSelection(true);
        QCOMPARE(state->confirmDelete(), QStringList{dir.filePath(QStringLiteral("a.txt"))});
        QVERIFY(TestFiles::exists(dir.filePath(QStringLiteral("a.txt"))));
    }
};

PELMORA_TEST_MAIN(FileActionsTest)
#include "tst_fileactions.moc"
