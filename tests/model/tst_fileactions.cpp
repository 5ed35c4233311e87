#include "ListedWindow.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "model/FileClipboard.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "model/TarrowUndo.h"
#include "platform/DesktopFileManager.h"
#include "platform/FileSystem.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class FileActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt")}); }
    void cleanup() { DesktopFileManager::setShowerForTesting(std::nullopt); }

    void newItemsTakeTheNextFreeNameAndCanBeUndone()
    {
        QTemporaryDir dir;
        TestFiles::createFiles(dir.path(), {{u"Nova pasta/"_s}, {u"Nova pasta (2)/"_s},
                                            {u"Novo documento de texto.txt"_s, "keep"}});
        const auto state = listedWindow(dir.path());
        QVERIFY(state);
        state->newFolder();
        state->newTextFile();
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Nova pasta (3)"))).isDir());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Novo documento de texto (2).txt"))).isFile());
        QVERIFY(!state->message());

        QVERIFY(!TarrowUndo::undo());
        QVERIFY(!TarrowUndo::undo());
        QVERIFY(!FileSystem::exists(dir.filePath(QStringLiteral("Nova pasta (3)"))));
        QVERIFY(!FileSystem::exists(dir.filePath(QStringLiteral("Novo documento de texto (2).txt"))));
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("Novo documento de texto.txt"))).size(), qint64(4));
    }

    void folderActionsDoNothingElsewhere()
    {
        const QStringList before = QDir(Places::home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        FileClipboard::writeItems({TestEnvironment::root()}, false);
        TarrowState state{Place::home()};
        state.newFolder();
        state.newTextFile();
        state.paste();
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
        QTRY_COMPARE(target->selection(), QSet<QString>{copy});
        QVERIFY(FileSystem::exists(copy));
        // A copy leaves the clipboard as it was: the same items can be pasted again.
        QCOMPARE(FileClipboard::contents().urls, QStringList{dir.filePath(QStringLiteral("from/a.txt"))});

        QVERIFY(!TarrowUndo::undo());
        QVERIFY(!FileSystem::exists(copy));
        QVERIFY(FileSystem::exists(dir.filePath(QStringLiteral("from/a.txt"))));
        QVERIFY(FileSystem::exists(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/a.txt")));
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
        lines.sort();
        QCOMPARE(lines, QStringList({dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")), dir.filePath(QStringLiteral("c"))}));
        state->setSelection({});
        state->copyPath();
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
        DesktopFileManager::setShowerForTesting([&shown](const QString& folder) { shown << folder; });
        const auto state = listedWindow(dir.path(), {QStringLiteral("a.txt")});
        QVERIFY(state);
        state->openInFinder();
        state->setSelection({});
        state->openInFinder();
        TarrowState home{Place::home()};
        home.openInFinder();
        QCOMPARE(shown, QStringList({dir.path(), dir.path(), Places::home()}));
    }

    void permanentDeleteOnlyAsksFirst()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("a.txt")), {});
        const auto state = listedWindow(dir.path(), {QStringLiteral("a.txt")});
        QVERIFY(state);
        state->deleteSelection(true);
        QCOMPARE(state->confirmDelete(), QStringList{dir.filePath(QStringLiteral("a.txt"))});
        QVERIFY(FileSystem::exists(dir.filePath(QStringLiteral("a.txt"))));
    }
};

PELMORA_TEST_MAIN(FileActionsTest)
#include "tst_fileactions.moc"
