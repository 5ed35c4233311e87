/*
 * Tests in-place rename on a TarrowState window: one selected item, several items renamed into
 * numbered names, the messages for invalid, taken or refused names, how undo restores names, and
 * the slow second click that schedules a rename after a delay. Each test builds a Window over a
 * fresh temporary folder and waits for its listing. It then selects items, calls startRename and
 * then finishRename, waits for background work with jobsEnded, and checks the folder on disk, the
 * selection and the message. FakeInput replaces the clock and the input source, so timing rules
 * run without real waiting. init drains the shared undo stack so one test's history cannot reach
 * the next test's undoStep calls.
 */
#include "JobsEnded.h"
#include "TestEnvironment.h"
#include "UndoStep.h"
#include "TestFiles.h"
#include "model/ErrorReasons.h"
#include "model/InputState.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "model/TarrowUndo.h"
#include "model/UndoAction.h"
#include "platform/DelayedWork.h"
#include "platform/FileSystem.h"
#include "platform/ItemAttributes.h"
#include "platform/Notifications.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <memory>

namespace {

// Expected window messages under the pt-BR language that initTestCase sets; tests compare
// state.message() with them, so they must match that language's texts exactly.
const QString kTaken = QStringLiteral("Já existe um item com esse nome nesta pasta.");
const QString kInvalid = QStringLiteral("Esse nome não é válido.");

// Creates an empty file; QVERIFY here returns from this helper only, so a failed open is recorded
// while the caller keeps going.
void makeFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Undoes steps until one posts no filesChanged notification, which is taken to mean the undo stack
// is empty. The spy is made anew on each pass so only that step's notification counts.
void emptyUndoStack()
{
    for (;;) {
        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);
        undoStep();
        if (posted.isEmpty())
            return;
    }
}

// A loaded window on a fresh folder.
struct Window {
    // Removed from disk when the Window is destroyed.
    QTemporaryDir folder;
    // Declared after folder, so it is destroyed first and the window never outlives the folder it
    // lists.
    std::unique_ptr<TarrowState> state;

    explicit Window(const QStringList& files, const QStringList& folders = {})
    {
        // Files and folders are made before the state exists so its first load already lists them.
        for (const QString& name : files)
            makeFile(path(name));
        for (const QString& name : folders)
            QDir().mkdir(path(name));
        state = std::make_unique<TarrowState>(Place::folder(folder.path()));
        // Waits for the first load to end; later item() lookups read the loaded list.
        QTRY_VERIFY(!state->loading());
    }
    // Item ids are full paths, so this builds the same string that FileItem::id holds.
    QString path(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }
    // Looks the name up in the window's loaded list, not on disk; an absent item comes back as a
    // default FileItem whose empty id tests use to check presence.
    FileItem item(const QString& name) const
    {
        for (const FileItem& listed : state->items()) {
            if (listed.id == path(name))
                return listed;
        }
        return {};
    }
    QStringList names() const
    {
        // Reads the disk directly, hidden entries included, and sorts, so checks do not depend on
        // the window having reloaded.
        QStringList listed = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        listed.sort();
        return listed;
    }
};

// The clock and the input a window's slow-click rename reads.
struct FakeInput {
    // Held by reference: the FakeInput must not outlive this state, since its destructor resets
    // the state's clock.
    TarrowState& state;
    // Fake time returned to the rename's clock; advance() moves it forward.
    QDateTime now = QDateTime::currentDateTime();
    int clickCount = 1;
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButtons buttons;
    // Double-click interval the fake source reports; the rename delay adds 50 ms to it.
    int doubleClickMs = 10;

    explicit FakeInput(TarrowState& window)
        : state(window)
    {
        // The lambdas capture this and read the fields on each call, so fields changed after
        // construction take effect, and a FakeInput must not be copied or moved.
        InputState::setSourceForTesting(InputState::Source{
            [this] { return modifiers; }, [this] { return buttons; }, [this] { return doubleClickMs; }});
        state.inPlaceRename().setClock([this] { return now; });
    }
    ~FakeInput()
    {
        // Restores the real input source and clock so later tests are unaffected.
        InputState::setSourceForTesting(std::nullopt);
        state.inPlaceRename().setClock(&QDateTime::currentDateTime);
    }
    void advance(qint64 ms) { now = now.addMSecs(ms); }
};

bool renamePending(const TarrowState& state)
{
    // True only while a delayed rename exists that has been neither cancelled nor run.
    return state.inPlaceRename().pendingRename() && !state.inPlaceRename().pendingRename()->isCancelled() && !state.inPlaceRename().pendingRename()->hasRun();
}

} // namespace

class RenameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Fixes the language so messages equal kTaken and kInvalid.
    void initTestCase() { Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt-BR")}); }
    void init() { emptyUndoStack(); }

    void renamingOneItem_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::addColumn<QString>("expectedMessage");
        // Leading space and tab and a trailing no-break space (U+00A0) are all trimmed, so a.txt
        // becomes b.txt with no message. The later rows cover a colon refused as invalid, a clash
        // with c.txt, and an unchanged name that neither renames nor reports.
        QTest::newRow("blanks trimmed") << QStringLiteral(" \tb.txt\u00A0") << QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt")}
                                        << QString();
        QTest::newRow("invalid") << QStringLiteral("a:b") << QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")} << kInvalid;
        QTest::newRow("taken") << QStringLiteral("c.txt") << QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")} << kTaken;
        QTest::newRow("unchanged") << QStringLiteral("a.txt") << QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}
                                   << QString();
    }
    void renamingOneItem()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expectedNames);
        QFETCH(QString, expectedMessage);
        Window window({QStringLiteral("a.txt"), QStringLiteral("c.txt")});
        TarrowState& state = *window.state;
        state.setSelection({window.path(QStringLiteral("a.txt"))});
        // With one item selected, the rename opens on that item and renamingMany stays empty.
        state.startRename();
        QCOMPARE(state.renaming()->id, window.path(QStringLiteral("a.txt")));
        QVERIFY(state.inPlaceRename().renamingMany().isEmpty());

        state.finishRename(window.item(QStringLiteral("a.txt")), typed);

        // Waits for the background rename job before looking at disk or state.
        QVERIFY(jobsEnded());
        QVERIFY(!state.renaming());
        QCOMPARE(window.names(), expectedNames);
        QCOMPARE(state.message().value_or(QString()), expectedMessage);
    }

    void renamingOneItemSelectsItAndUndoesInOneStep()
    {
        Window window({QStringLiteral("a.txt")});
        TarrowState& state = *window.state;
        state.setSelection({window.path(QStringLiteral("a.txt"))});
        state.startRename();
        state.finishRename(window.item(QStringLiteral("a.txt")), QStringLiteral("b.txt"));
        QVERIFY(jobsEnded());
        // The selection follows the item to its new path.
        QCOMPARE(state.selection(), QSet<QString>{window.path(QStringLiteral("b.txt"))});
        // Waits until the listing shows b.txt, so the undo that follows acts on a settled window.
        QTRY_VERIFY(!window.item(QStringLiteral("b.txt")).id.isEmpty());
        // A single undo step reverts the rename and a.txt is back.
        QCOMPARE(undoStep(), std::nullopt);
        QCOMPARE(window.names(), QStringList{QStringLiteral("a.txt")});
    }

    void anUnchangedNameStillDoesTheOwedReload()
    {
        Window window({QStringLiteral("a.txt")});
        TarrowState& state = *window.state;
        state.setSelection({window.path(QStringLiteral("a.txt"))});
        state.startRename();
        // A reload asked for during a rename is put off: the flag is set and the new file is not
        // yet listed.
        makeFile(window.path(QStringLiteral("new.txt")));
        state.reload();
        QVERIFY(state.inPlaceRename().reloadAfterRename());
        QVERIFY(window.item(QStringLiteral("new.txt")).id.isEmpty());

        QSignalSpy messages(&state, &TarrowState::messageChanged);
        // Finishing with the same name still runs the put-off reload, clears the flag, and posts
        // no message.
        state.finishRename(window.item(QStringLiteral("a.txt")), QStringLiteral("a.txt"));
        QVERIFY(jobsEnded());
        QVERIFY(!state.inPlaceRename().reloadAfterRename());
        QTRY_VERIFY(!window.item(QStringLiteral("new.txt")).id.isEmpty());
        QVERIFY(messages.isEmpty());
    }

    void renamingSeveralItemsNumbersThemInVisibleOrder_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::addColumn<QString>("expectedMessage");
        // The folder m is first in visible order and gets number 1 with no extension. a.jpg and
        // z.png get 2 and 3 and keep their own extensions, while the typed .gif and the outer
        // blanks are dropped.
        QTest::newRow("all free") << QStringList()
                                  << QStringList{QStringLiteral("Foto (1)"), QStringLiteral("Foto (2).jpg"), QStringLiteral("Foto (3).png")}
                                  << QString();
        // An existing Foto (2).jpg blocks a.jpg, which keeps its name and is named in the message;
        // z.png still gets 3, so numbers are not shifted.
        QTest::newRow("one clash") << QStringList{QStringLiteral("Foto (2).jpg")}
                                   << QStringList{QStringLiteral("Foto (1)"), QStringLiteral("Foto (2).jpg"), QStringLiteral("Foto (3).png"),
                                                  QStringLiteral("a.jpg")}
                                   << QStringLiteral("Foto (2).jpg: ") + kTaken;
    }
    void renamingSeveralItemsNumbersThemInVisibleOrder()
    {
        QFETCH(QStringList, extra);
        QFETCH(QStringList, expectedNames);
        QFETCH(QString, expectedMessage);
        // Extra files are added to the folder but not selected.
        Window window(QStringList{QStringLiteral("z.png"), QStringLiteral("a.jpg")} + extra, {QStringLiteral("m")});
        TarrowState& state = *window.state;
        const QStringList before = window.names();
        state.setSelection({window.path(QStringLiteral("z.png")), window.path(QStringLiteral("a.jpg")), window.path(QStringLiteral("m"))});
        state.startRename();
        // With several items the rename opens on the first in visible order, the folder m.
        QCOMPARE(state.renaming()->id, window.path(QStringLiteral("m")));
        QCOMPARE(state.inPlaceRename().renamingMany().size(), 3);

        state.finishRename(*state.renaming(), QStringLiteral(" Foto.gif "));

        QVERIFY(jobsEnded());
        QCOMPARE(window.names(), expectedNames);
        QCOMPARE(state.message().value_or(QString()), expectedMessage);
        QVERIFY(state.selection().contains(window.path(QStringLiteral("Foto (1)"))));
        QVERIFY(state.selection().contains(window.path(QStringLiteral("Foto (3).png"))));
        // Only the renamed items stay selected: all three, or two when a.jpg was blocked.
        QCOMPARE(state.selection().size(), extra.isEmpty() ? 3 : 2);
        QVERIFY(state.inPlaceRename().renamingMany().isEmpty());

        // One undo step reverts the whole batch.
        QCOMPARE(undoStep(), std::nullopt);
        QCOMPARE(window.names(), before);
    }

    // A locked item keeps its name: alone, the window says the system's reason, as for any
    // rename the system refuses; among several, its line names it and the others are renamed.
    void aLockedItemKeepsItsName()
    {
        Window window({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        TarrowState& state = *window.state;
        // Locking runs through TestFiles::onWorker and must return 0.
        QCOMPARE(TestFiles::onWorker([&] { return ItemAttributes::setLocked(window.path(QStringLiteral("a.txt")), true); }), 0);

        state.setSelection({window.path(QStringLiteral("a.txt"))});
        state.startRename();
        state.finishRename(window.item(QStringLiteral("a.txt")), QStringLiteral("novo.txt"));
        QVERIFY(jobsEnded());
        // Alone, the refused rename reports the plain reason text for EPERM.
        QCOMPARE(state.message().value_or(QString()), ErrorReasons::reason(EPERM));
        QCOMPARE(window.names(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));

        state.setSelection({window.path(QStringLiteral("a.txt")), window.path(QStringLiteral("b.txt"))});
        state.startRename();
        state.finishRename(*state.renaming(), QStringLiteral("Foto"));
        QVERIFY(jobsEnded());
        // Among several, the locked item's line carries its name as a prefix.
        QCOMPARE(state.message().value_or(QString()), QStringLiteral("a.txt: ") + ErrorReasons::reason(EPERM));
        // b.txt gets number 2: the locked a.txt keeps number 1 even though it was not renamed.
        // Sorting puts the uppercase name first.
        QCOMPARE(window.names(), (QStringList{QStringLiteral("Foto (2).txt"), QStringLiteral("a.txt")}));
    }

    // Each item's content names it, so a file left under another's name shows.
    void undoingANumberedRenameGivesEachFileItsOwnName_data()
    {
        QTest::addColumn<QStringList>("files");
        // Foto (2).jpg becomes Foto (1).jpg and x.jpg takes the freed Foto (2).jpg, so undo has to
        // move each file in the right order; the chain row adds one more link.
        QTest::newRow("one takes a name another left") << QStringList{QStringLiteral("Foto (2).jpg"), QStringLiteral("x.jpg")};
        QTest::newRow("a chain of three") << QStringList{QStringLiteral("Foto (2).jpg"), QStringLiteral("Foto (3).jpg"),
                                                         QStringLiteral("x.jpg")};
    }
    void undoingANumberedRenameGivesEachFileItsOwnName()
    {
        QFETCH(QStringList, files);
        // The names must be listed in sorted order, since the check after undo compares them with
        // names().
        Window window(files);
        // Each file's content is its own name, so a file left under another's name shows up in the
        // content check.
        for (const QString& name : files)
            TestFiles::write(window.path(name), name.toUtf8());
        TarrowState& state = *window.state;
        QSet<QString> all;
        for (const QString& name : files)
            all.insert(window.path(name));
        state.setSelection(all);
        state.startRename();
        state.finishRename(*state.renaming(), QStringLiteral("Foto"));
        QVERIFY(jobsEnded());
        // The first file in visible order received number 1 and kept its content.
        QCOMPARE(TestFiles::read(window.path(QStringLiteral("Foto (1).jpg"))), files.first().toUtf8());

        // A single undo step must restore every name with its own content.
        QCOMPARE(undoStep(), std::nullopt);
        QCOMPARE(window.names(), files);
        for (const QString& name : files)
            QCOMPARE(TestFiles::read(window.path(name)), name.toUtf8());
    }

    // The same name typed in the other normal form (NFC "é" for a decomposed "e" + U+0301)
    // leaves the bytes on disk alone, for one item and for the item of a numbered rename
    // whose new name it already bears.
    void aNameInAnotherNormalFormRenamesNothing()
    {
        const QString decomposed = QStringLiteral("cafe\u0301");
        const QString composed = QStringLiteral("caf\u00E9");
        Window window({decomposed + QStringLiteral(".txt"), decomposed + QStringLiteral(" (1).txt"), QStringLiteral("d.txt")});
        TarrowState& state = *window.state;
        state.setSelection({window.path(decomposed + QStringLiteral(".txt"))});
        state.startRename();
        // Only the normal form differs, so nothing is renamed and no message appears.
        state.finishRename(*state.renaming(), composed + QStringLiteral(".txt"));
        QVERIFY(jobsEnded());
        QVERIFY(!state.message());
        QVERIFY(TestFiles::exists(window.path(decomposed + QStringLiteral(".txt"))));
        QVERIFY(!TestFiles::exists(window.path(composed + QStringLiteral(".txt"))));

        state.setSelection({window.path(decomposed + QStringLiteral(" (1).txt")), window.path(QStringLiteral("d.txt"))});
        state.startRename();
        // Two selected items renamed to the composed base: the decomposed café (1).txt already
        // bears its new name and keeps its bytes, while d.txt gets the composed café (2).txt.
        state.finishRename(*state.renaming(), composed);
        QVERIFY(jobsEnded());
        QVERIFY(TestFiles::exists(window.path(decomposed + QStringLiteral(" (1).txt"))));
        QVERIFY(TestFiles::exists(window.path(composed + QStringLiteral(" (2).txt"))));
        QVERIFY(!TestFiles::exists(window.path(composed + QStringLiteral(" (1).txt"))));
    }

    void theBaseKeepsALeadingDotAndRefusesDots()
    {
        Window window({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        TarrowState& state = *window.state;
        state.setSelection({window.path(QStringLiteral("a.jpg")), window.path(QStringLiteral("b.jpg"))});
        state.startRename();
        // The typed text is trimmed to .jpg, which stays as the base with its leading dot, and
        // each file's own extension is added after the number.
        state.finishRename(*state.renaming(), QStringLiteral(" .jpg"));
        QVERIFY(jobsEnded());
        QCOMPARE(window.names(), (QStringList{QStringLiteral(".jpg (1).jpg"), QStringLiteral(".jpg (2).jpg")}));
        undoStep();
        // Both back in the window before the second rename, which must take both.
        QTRY_VERIFY(!window.item(QStringLiteral("a.jpg")).id.isEmpty() && !window.item(QStringLiteral("b.jpg")).id.isEmpty());
        state.setSelection({window.path(QStringLiteral("a.jpg")), window.path(QStringLiteral("b.jpg"))});
        state.startRename();
        // Refused as a whole with kInvalid; neither file is renamed.
        state.finishRename(*state.renaming(), QStringLiteral("..gif"));
        QVERIFY(jobsEnded());
        QCOMPARE(state.message().value_or(QString()), kInvalid);
        QCOMPARE(window.names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    }

    void aNewFolderNamedInPlaceTakesTwoUndoSteps()
    {
        Window window({});
        TarrowState& state = *window.state;
        const QString made = window.path(QStringLiteral("Nova pasta"));
        QVERIFY(QDir().mkdir(made));
        // Records the creation by hand, so the undo stack holds it as its own step before the
        // rename adds a second.
        TarrowUndo::record(UndoAction::create(made));
        state.setSelection({made});
        // Waits until the new folder is listed so startRename finds it selected.
        QTRY_COMPARE(state.items().size(), 1);
        state.startRename();
        state.finishRename(*state.renaming(), QStringLiteral("Fotos"));
        QVERIFY(jobsEnded());
        QCOMPARE(window.names(), QStringList{QStringLiteral("Fotos")});
        // The first undo reverts only the rename, and the second removes the folder.
        undoStep();
        QCOMPARE(window.names(), QStringList{QStringLiteral("Nova pasta")});
        undoStep();
        QVERIFY(window.names().isEmpty());
    }

    void aSlowSecondClickSchedulesARename_data()
    {
        QTest::addColumn<int>("sinceSelectedMs");
        QTest::addColumn<int>("clickCount");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("scheduled");
        // Exactly 600 ms after selecting does not schedule, and 601 does. A double click or any
        // Shift, Control, Alt or Meta modifier blocks it, while the keypad modifier does not.
        QTest::newRow("at 0.6 s") << 600 << 1 << int(Qt::NoModifier) << false;
        QTest::newRow("past 0.6 s") << 601 << 1 << int(Qt::NoModifier) << true;
        QTest::newRow("double click") << 2000 << 2 << int(Qt::NoModifier) << false;
        QTest::newRow("shift") << 2000 << 1 << int(Qt::ShiftModifier) << false;
        QTest::newRow("control") << 2000 << 1 << int(Qt::ControlModifier) << false;
        QTest::newRow("alt") << 2000 << 1 << int(Qt::AltModifier) << false;
        QTest::newRow("meta") << 2000 << 1 << int(Qt::MetaModifier) << false;
        QTest::newRow("keypad") << 2000 << 1 << int(Qt::KeypadModifier) << true;
    }
    void aSlowSecondClickSchedulesARename()
    {
        QFETCH(int, sinceSelectedMs);
        QFETCH(int, clickCount);
        QFETCH(int, modifiers);
        QFETCH(bool, scheduled);
        Window window({QStringLiteral("a.txt")});
        TarrowState& state = *window.state;
        FakeInput input(state);
        input.clickCount = clickCount;
        input.modifiers = Qt::KeyboardModifiers(modifiers);
        state.setSelection({window.path(QStringLiteral("a.txt"))});
        // Moves the fake clock, so the click reads this much time since setSelection.
        input.advance(sinceSelectedMs);

        state.nameClicked(window.item(QStringLiteral("a.txt")), input.clickCount);
        QCOMPARE(renamePending(state), scheduled);
        if (scheduled) {
            // The scheduled rename runs from a real timer (10 ms plus 50 here), so this waits for
            // it to fire.
            QTRY_VERIFY(state.renaming());
            QCOMPARE(state.renaming()->id, window.path(QStringLiteral("a.txt")));
            QVERIFY(state.inPlaceRename().renamingMany().isEmpty());
        }
    }

    void theRenameWaitsTheDoubleClickIntervalAndFiftyMilliseconds()
    {
        Window window({QStringLiteral("a.txt")});
        TarrowState& state = *window.state;
        FakeInput input(state);
        input.doubleClickMs = 400;
        state.setSelection({window.path(QStringLiteral("a.txt"))});
        input.advance(5000);
        // Timers are children of the state. Comparing the lists before and after isolates the one
        // the click adds.
        const QList<QTimer*> before = state.findChildren<QTimer*>();
        state.nameClicked(window.item(QStringLiteral("a.txt")), input.clickCount);
        QList<QTimer*> added;
        for (QTimer* timer : state.findChildren<QTimer*>()) {
            if (!before.contains(timer))
                added.append(timer);
        }
        QCOMPARE(added.size(), 1);
        // The delay is the double-click interval plus 50 ms: 400 + 50 = 450.
        QCOMPARE(added.first()->interval(), 450);
        QVERIFY(added.first()->isActive());
    }

    void thePendingRenameGivesWay_data()
    {
        QTest::addColumn<QString>("interference");
        QTest::newRow("another name click") << QStringLiteral("click");
        QTest::newRow("selection change") << QStringLiteral("select");
        QTest::newRow("open") << QStringLiteral("open");
        QTest::newRow("button held") << QStringLiteral("button");
        QTest::newRow("within 1 s of an open") << QStringLiteral("recent open");
        QTest::newRow("rename opened meanwhile") << QStringLiteral("renaming");
    }
    void thePendingRenameGivesWay()
    {
        QFETCH(QString, interference);
        Window window({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        TarrowState& state = *window.state;
        FakeInput input(state);
        const FileItem a = window.item(QStringLiteral("a.txt"));
        state.setSelection({a.id});
        // With recent open, the open lands at 4000 ms and the click at 5000 ms, 1000 ms apart,
        // which the row counts as within 1 s.
        input.advance(4000);
        // An open, unlike the other interferences, comes before the click: after it, it would
        // cancel the rename itself, and the rename's own look at the time would go untested.
        if (interference == QLatin1String("recent open"))
            state.open({window.path(QStringLiteral("missing"))});
        input.advance(1000);
        state.nameClicked(a, input.clickCount);
        // Kept here so the delayed work can still be checked after the state lets go of it.
        const std::shared_ptr<DelayedWork> pending = state.inPlaceRename().pendingRename();
        QVERIFY(renamePending(state));

        if (interference == QLatin1String("click")) {
            input.clickCount = 2;
            state.nameClicked(a, input.clickCount);
        } else if (interference == QLatin1String("select")) {
            state.setSelection({window.path(QStringLiteral("b.txt"))});
        } else if (interference == QLatin1String("open")) {
            state.open({window.path(QStringLiteral("missing"))});
        } else if (interference == QLatin1String("button")) {
            // Unlike the other rows, the held button is only seen when the rename's own checks
            // run, not at click time.
            input.buttons = Qt::LeftButton;
        } else if (interference == QLatin1String("renaming")) {
            // Opens a rename on b.txt while a's rename is still pending.
            state.setRenaming(window.item(QStringLiteral("b.txt")));
        }
        // A cancelled item never runs; one that ran has made its checks.
        QTRY_VERIFY(pending->isCancelled() || pending->hasRun());
        // Whichever way it ended, a must not be the item being renamed; in the renaming row b
        // stays the one being renamed.
        QVERIFY(!state.renaming() || state.renaming()->id != a.id);
    }
};

PELMORA_TEST_MAIN(RenameTest)
#include "tst_rename.moc"
