/*
 * Exercises dropping files onto a folder window and onto pinned quick-access cards. Each test
 * builds temporary folders and wraps their paths as URL mime data with dragOf. It then hands that
 * data to FolderDrop::handle or QuickAccessDrop. Drops finish after the call returns, so tests
 * wait on the shared filesChanged notification, the window's message or the pin list before
 * checking the disk. Undo steps outlive a test, so init drains the stack, and undoFindsAStep then
 * shows whether a drop recorded a step. The quick-access tests first unpin everything already
 * pinned and then pin only their own folders.
 */
#include <QApplication>

#include "ListedWindow.h"
#include "TestEnvironment.h"
#include "UndoStep.h"
#include "TestFiles.h"
#include "content/FolderDrop.h"
#include "content/QuickAccessDrop.h"
#include "model/ErrorReasons.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "model/TarrowUndo.h"
#include "platform/FileSystem.h"
#include "platform/ItemAttributes.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"

#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Makes one URL per path, in the given order, through Paths::toUrl. The caller owns the result and
// dereferences it straight into a handler.
std::unique_ptr<QMimeData> dragOf(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(Paths::toUrl(path));
    data->setUrls(urls);
    return data;
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

// Takes every step off the undo stack, so that what a test records is the only step left.
void emptyUndoStack()
{
    QSignalSpy found(&Notifications::shared(), &Notifications::filesChanged);
    // An undo that finds a step emits filesChanged, so the loop stops at the first undo that adds
    // no emission. Starting before at -1 makes the first undo run even while the spy is at 0. With
    // two steps the count goes 0, 1, 2, 2: three undos, the last finding nothing.
    for (qsizetype before = -1; before != found.size();) {
        before = found.size();
        undoStep();
    }
}

// Whether the next undo finds a step.
bool undoFindsAStep()
{
    // The spy is read straight after undoStep without waiting, so this relies on a found step
    // emitting before undoStep returns. A true result has already undone that step.
    QSignalSpy found(&Notifications::shared(), &Notifications::filesChanged);
    undoStep();
    return !found.isEmpty();
}

} // namespace

class DropsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Sets the suite's language setting to pt, so the window messages compared below are the
        // Portuguese texts.
        TestEnvironment::setSuiteText(u"Orvane.language"_s, u"pt"_s);
    }

    void init()
    {
        // Without this, a step left by an earlier test would let undoFindsAStep pass for the wrong
        // reason.
        emptyUndoStack();
    }

    // On one volume the drop is a move, undone in one step; items that already lie in the
    // folder are left alone and recorded nowhere.
    void moveWithinAVolume()
    {
        QTemporaryDir source;
        QTemporaryDir dest;
        TestFiles::write(source.filePath(u"a.txt"_s), "a");
        QDir(source.path()).mkpath(u"pasta/dentro"_s);
        TestFiles::touch(dest.filePath(u"here.txt"_s));
        auto window = listedWindow(dest.path());
        QVERIFY(window);

        // The run's end, which records its undo step, comes after its files are in place.
        QSignalSpy ended(&Notifications::shared(), &Notifications::filesChanged);
        // A plain file and a folder holding a nested subfolder, so the move must carry a whole
        // tree.
        QVERIFY(FolderDrop::handle(*dragOf({source.filePath(u"a.txt"_s), source.filePath(u"pasta"_s)}), *window));
        QTRY_VERIFY(!ended.isEmpty());
        QVERIFY(exists(dest.filePath(u"pasta/dentro"_s)) && exists(dest.filePath(u"a.txt"_s)));
        QVERIFY(!exists(source.filePath(u"a.txt"_s)));
        QVERIFY(!exists(source.filePath(u"pasta"_s)));
        // A drop that moved everything leaves no message on the window.
        QCOMPARE(window->message(), std::nullopt);

        // One undo brings both items back, which shows the two moves were recorded as a single
        // step.
        QVERIFY(undoFindsAStep());
        QVERIFY(exists(source.filePath(u"a.txt"_s)) && exists(source.filePath(u"pasta/dentro"_s)));
        QVERIFY(!exists(dest.filePath(u"a.txt"_s)));

        QVERIFY(FolderDrop::handle(*dragOf({dest.filePath(u"here.txt"_s)}), *window));
        // here.txt already lies in dest, so there is no filesChanged to await; a fixed wait gives
        // the drop time to act before the checks.
        QTest::qWait(200);
        QVERIFY(exists(dest.filePath(u"here.txt"_s)));
        QVERIFY(!undoFindsAStep());
    }

    // A locked item dropped within its volume stays where it is, and the window says why.
    void aLockedItemIsNotMovedByADrop()
    {
        QTemporaryDir source;
        QTemporaryDir dest;
        TestFiles::write(source.filePath(u"kept.txt"_s), "k");
        // Locking goes through TestFiles::onWorker, and its result must be 0 for the refusal below
        // to mean anything.
        QCOMPARE(TestFiles::onWorker([&] { return ItemAttributes::setLocked(source.filePath(u"kept.txt"_s), true); }), 0);
        auto window = listedWindow(dest.path());
        QVERIFY(window);

        QVERIFY(FolderDrop::handle(*dragOf({source.filePath(u"kept.txt"_s)}), *window));
        // The expected message is the item's name, a colon and a space, then the reason text for
        // EPERM. QTRY waits because the message arrives after handle returns.
        QTRY_COMPARE(window->message(), std::optional<QString>(u"kept.txt: "_s + ErrorReasons::reason(EPERM)));
        QVERIFY(exists(source.filePath(u"kept.txt"_s)));
        QVERIFY(!exists(dest.filePath(u"kept.txt"_s)));
    }

    // One item from another volume makes the whole drop a copy; undoing it trashes the copies
    // and leaves every source where it was.
    void copyAcrossVolumes()
    {
        QTemporaryDir elsewhere(u"/dev/shm/pelmora-drop-XXXXXX"_s);
        QTemporaryDir dest;
        QTemporaryDir source;
        // elsewhere is made under /dev/shm so that it can sit on another device. The st_dev of
        // /dev/shm and of dest decide this, and the test skips when either stat fails or the two
        // match.
        struct stat a {}, b {};
        if (!elsewhere.isValid() || ::stat("/dev/shm", &a) != 0 || ::stat(Paths::encoded(dest.path()).constData(), &b) != 0
            || a.st_dev == b.st_dev)
            QSKIP("needs /dev/shm on a volume of its own");
        TestFiles::write(elsewhere.filePath(u"far.txt"_s), "far");
        TestFiles::write(source.filePath(u"near.txt"_s), "near");
        auto window = listedWindow(dest.path());
        QVERIFY(window);

        QSignalSpy ended(&Notifications::shared(), &Notifications::filesChanged);
        // far.txt is the one cross-volume item. near.txt, from a temporary folder beside dest, is
        // then copied as well, and its source stays.
        QVERIFY(FolderDrop::handle(*dragOf({elsewhere.filePath(u"far.txt"_s), source.filePath(u"near.txt"_s)}), *window));
        QTRY_VERIFY(!ended.isEmpty());
        QVERIFY(exists(dest.filePath(u"far.txt"_s)) && exists(dest.filePath(u"near.txt"_s)));
        // The contents are checked on the cross-volume copy, where the bytes had to be written
        // anew.
        QCOMPARE(TestFiles::read(dest.filePath(u"far.txt"_s)), QByteArray("far"));
        QVERIFY(exists(elsewhere.filePath(u"far.txt"_s)));
        QVERIFY(exists(source.filePath(u"near.txt"_s)));

        QVERIFY(undoFindsAStep());
        QVERIFY(!exists(dest.filePath(u"far.txt"_s)) && !exists(dest.filePath(u"near.txt"_s)));
        QVERIFY(exists(elsewhere.filePath(u"far.txt"_s)) && exists(source.filePath(u"near.txt"_s)));
    }

    // A folder dropped on the view of that very folder stays, and the window says why.
    void aFolderDroppedIntoItself()
    {
        QTemporaryDir parent;
        QDir(parent.path()).mkdir(u"sub"_s);
        const QString sub = parent.filePath(u"sub"_s);
        auto window = listedWindow(sub);
        QVERIFY(window);

        // The dragged path is the very folder the window lists.
        QVERIFY(FolderDrop::handle(*dragOf({sub}), *window));
        QTRY_VERIFY(window->message().has_value());
        // The folder's name, a colon, then the Portuguese refusal text selected in initTestCase.
        QCOMPARE(*window->message(), u"sub: não dá para colocar uma pasta dentro dela mesma."_s);
        QVERIFY(exists(sub));
        QVERIFY(!undoFindsAStep());
    }

    // Only a folder place takes drops; the drop goes to the folder shown when it was made.
    void onlyAFolderPlaceTakesDrops()
    {
        QTemporaryDir dir;
        TestFiles::touch(dir.filePath(u"item.txt"_s));
        QDir(dir.path()).mkdir(u"dest"_s);
        // A search, home and gallery place each refuse the drop with false. The 100 ms wait then
        // gives any stray move time to show before the file is checked.
        for (const Place& place : {Place::search(u"item"_s, dir.path()), Place::home(), Place::gallery()}) {
            TarrowState window(place);
            QVERIFY(!FolderDrop::handle(*dragOf({dir.filePath(u"item.txt"_s)}), window));
        }
        QTest::qWait(100);
        QVERIFY(exists(dir.filePath(u"item.txt"_s)));

        auto window = listedWindow(dir.filePath(u"dest"_s));
        QVERIFY(window);
        QVERIFY(FolderDrop::handle(*dragOf({dir.filePath(u"item.txt"_s)}), *window));
        // Navigating home straight after handle returns shows that the target was fixed when the
        // drop was made, not when it completes.
        window->go(Place::home());
        QTRY_VERIFY(exists(dir.filePath(u"dest/item.txt"_s)));
    }

    // Every row starts from pins A, B, C, D. Dropped folders go before the card in drop order: E
    // and F onto C give A, B, E, F, C, D. An already pinned folder is moved, so D and a new E onto
    // B give A, D, E, B, C. A dropped file changes nothing.
    void dropOnAPinnedCard_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("pinned");

        QTest::newRow("a pinned folder onto another card") << QStringList{u"D"_s} << u"B"_s << QStringList{u"A"_s, u"D"_s, u"B"_s, u"C"_s};
        QTest::newRow("a pinned folder onto its own card") << QStringList{u"B"_s} << u"B"_s << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s};
        QTest::newRow("a new folder onto the third card") << QStringList{u"E"_s} << u"C"_s << QStringList{u"A"_s, u"B"_s, u"E"_s, u"C"_s, u"D"_s};
        QTest::newRow("two new folders onto the third card") << QStringList{u"E"_s, u"F"_s} << u"C"_s
                                                             << QStringList{u"A"_s, u"B"_s, u"E"_s, u"F"_s, u"C"_s, u"D"_s};
        QTest::newRow("a pinned and a new folder") << QStringList{u"D"_s, u"E"_s} << u"B"_s
                                                   << QStringList{u"A"_s, u"D"_s, u"E"_s, u"B"_s, u"C"_s};
        QTest::newRow("a file") << QStringList{u"file.txt"_s} << u"B"_s << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s};
        // F is never pinned, so E is appended at the end of the list rather than placed before any
        // card.
        QTest::newRow("a card no longer pinned") << QStringList{u"E"_s} << u"F"_s << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
    }

    void dropOnAPinnedCard()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, card);
        QFETCH(QStringList, pinned);
        QTemporaryDir dir;
        const auto paths = [&dir](const QStringList& names) {
            QStringList paths;
            for (const QString& name : names)
                paths.append(dir.filePath(name));
            return paths;
        };
        for (const QString& name : {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s})
            QDir(dir.path()).mkdir(name);
        TestFiles::touch(dir.filePath(u"file.txt"_s));
        // Toggling each current pin unpins it, so the expected list holds only this test's
        // folders.
        for (const QString& old : Places::quickAccess())
            Places::togglePin(old);
        Places::pin(paths({u"A"_s, u"B"_s, u"C"_s, u"D"_s}));

        // Built for the card's path, it takes the dropped paths directly, with no mime data
        // involved.
        QuickAccessDrop(dir.filePath(card)).dropped(paths(dropped));
        QCOMPARE(Places::quickAccess(), paths(pinned));
    }

    // The card reads the drop at once and applies it once the items are read.
    void aCardTakesTheDropsItemsLater()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(u"A"_s);
        QDir(dir.path()).mkdir(u"B"_s);
        for (const QString& old : Places::quickAccess())
            Places::togglePin(old);
        Places::pin({dir.filePath(u"A"_s)});
        QSignalSpy pinsChanged(&Notifications::shared(), &Notifications::pinsChanged);

        QObject card;
        // performDrop returns true at once, with a plain QObject as context. The pin list changes
        // only later, hence QTRY on the next line; B ends before the card A.
        QVERIFY(QuickAccessDrop(dir.filePath(u"A"_s)).performDrop(*dragOf({dir.filePath(u"B"_s)}), &card));
        QTRY_COMPARE(Places::quickAccess(), (QStringList{dir.filePath(u"B"_s), dir.filePath(u"A"_s)}));
        // Exactly one pinsChanged: the reorder is published once, not per item.
        QCOMPARE(pinsChanged.size(), 1);
    }
};

PELMORA_WIDGETS_TEST_MAIN(DropsTest)
#include "tst_drops.moc"
