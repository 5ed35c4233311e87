#include "HeldWatchAdd.h"
#include "ListedWindow.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "platform/DirectoryStream.h"
#include "platform/FolderListing.h"
#include "platform/Notifications.h"
#include "platform/Queues.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QSemaphore>

#include <algorithm>
#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// A window's items in an order that does not depend on how the folder lists its entries.
QList<FileItem> itemsById(const QList<FileItem>& items)
{
    QList<FileItem> sorted = items;
    std::sort(sorted.begin(), sorted.end(), [](const FileItem& a, const FileItem& b) { return a.id < b.id; });
    return sorted;
}

// Appends `bytes` to the file at `path` in place, as a program writing its log does.
bool appendTo(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return fd >= 0 && ::close(fd) == 0 && written;
}

const FileItem* itemWithId(const TarrowState& state, const QString& id)
{
    for (const FileItem& item : state.items()) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}
} // namespace

class ListingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt-BR")});
    }

    void init()
    {
        Settings::remove(QStringLiteral("Tarrow.showHidden"));
    }

    void hiddenEntriesFollowShowHidden()
    {
        QTemporaryDir dir;
        TestFiles::createFiles(dir.path(), {{u".DS_Store"_s, {}},
                                            {u"notas.txt"_s, "abc"},
                                            {u"segredo.txt"_s, {}},
                                            {u".hidden"_s, "segredo.txt\n"}});

        TarrowState state(Place::folder(dir.path()));
        QTRY_VERIFY(!state.loading());
        QCOMPARE(sortedNames(state.items()), QStringList{QStringLiteral("notas.txt")});
        const FileItem& notes = state.items().first();
        QCOMPARE(notes.id, dir.filePath(QStringLiteral("notas.txt")));
        QCOMPARE(notes.size, 3);
        QVERIFY(!notes.isFolder);
        QVERIFY(notes.modified > FileItem::distantPast());

        state.setShowHidden(true);
        QVERIFY(state.loading());
        QTRY_VERIFY(!state.loading());
        QCOMPARE(sortedNames(state.items()),
                 (QStringList{QStringLiteral(".DS_Store"), QStringLiteral(".hidden"), QStringLiteral("notas.txt"),
                              QStringLiteral("segredo.txt")}));
    }

    void linksAreListedUnderTheirOwnPath()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        QVERIFY(QDir(elsewhere.path()).mkdir(QStringLiteral("Documentos")));
        QVERIFY(QDir(elsewhere.path()).mkdir(QStringLiteral("Programa.app")));
        TestFiles::write(dir.filePath(QStringLiteral("alvo.txt")), "12345");
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("Documentos")), dir.filePath(QStringLiteral("Docs"))));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("Programa.app")), dir.filePath(QStringLiteral(".Atalho.app"))));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("nada")), dir.filePath(QStringLiteral("quebrado"))));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("nada")), dir.filePath(QStringLiteral(".oculto"))));

        TarrowState state(Place::folder(dir.path()));
        QTRY_VERIFY(!state.loading());
        QCOMPARE(state.items().size(), 4);

        const FileItem* docs = itemWithId(state, dir.filePath(QStringLiteral("Docs")));
        QVERIFY(docs);
        QCOMPARE(docs->name, QStringLiteral("Documentos"));
        QVERIFY(docs->isFolder);
        QCOMPARE(docs->size, -1);
        QCOMPARE(docs->kind, QStringLiteral("Pasta de arquivos"));

        // A hidden link named like an application bundle stays in the listing.
        const FileItem* bundle = itemWithId(state, dir.filePath(QStringLiteral(".Atalho.app")));
        QVERIFY(bundle);
        QCOMPARE(bundle->name, QStringLiteral("Programa.app"));

        // A broken link keeps what the link itself says.
        const FileItem* broken = itemWithId(state, dir.filePath(QStringLiteral("quebrado")));
        QVERIFY(broken);
        QCOMPARE(broken->name, QStringLiteral("quebrado"));
        QVERIFY(!broken->isFolder);
        QCOMPARE(broken->size, qint64(elsewhere.filePath(QStringLiteral("nada")).toUtf8().size()));
        QVERIFY(broken->modified > FileItem::distantPast());
    }

    void aFifoNamedHiddenDoesNotHoldUpTheListing()
    {
        QTemporaryDir dir;
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral(".hidden"))).constData(), 0644), 0);
        TestFiles::write(dir.filePath(QStringLiteral("a.txt")), {});
        TarrowState state(Place::folder(dir.path()));
        QTRY_VERIFY(!state.loading());
        QCOMPARE(sortedNames(state.items()), QStringList{QStringLiteral("a.txt")});
    }

    void namesThatAreNotUtf8AreListed()
    {
        QTemporaryDir dir;
        const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xe9.txt";
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        TarrowState state(Place::folder(dir.path()));
        QTRY_VERIFY(!state.loading());
        QCOMPARE(state.items().size(), 1);
        // The id leads back to the very same bytes.
        QVERIFY(TarrowState::makeItem(state.items().first().id));
        // QDir cannot see this name, so the temporary folder could not remove it.
        QCOMPARE(::unlink(raw.constData()), 0);
    }

    void missingFolderGivesAMessage()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("a.txt")), {});
        TarrowState state(Place::folder(dir.path()));
        QTRY_COMPARE(state.items().size(), 1);
        state.go(Place::folder(dir.filePath(QStringLiteral("nao-existe"))));
        QTRY_VERIFY(!state.loading());
        QVERIFY(state.items().isEmpty());
        QCOMPARE(state.message().value_or(QString()),
                 QStringLiteral("Não foi possível abrir esta pasta. Arquivo ou pasta inexistente"));
    }

    void changesInsideTheFolderReload()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("a.txt")), {});
        TarrowState state(Place::folder(dir.path()));
        QTRY_COMPARE(state.items().size(), 1);
        state.setSelection({dir.filePath(QStringLiteral("a.txt"))});

        TestFiles::write(dir.filePath(QStringLiteral("b.txt")), {});
        QTRY_COMPARE(sortedNames(state.items()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
        QCOMPARE(state.selection(), QSet<QString>{dir.filePath(QStringLiteral("a.txt"))});

        // A selected item renamed elsewhere is no longer selected: its path changed.
        QVERIFY(QFile::rename(dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("c.txt"))));
        QTRY_COMPARE(sortedNames(state.items()), (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
        QVERIFY(state.selection().isEmpty());
    }

    void theFolderItselfGoingAwayReloads_data()
    {
        QTest::addColumn<bool>("renamed");
        QTest::newRow("renamed") << true;
        QTest::newRow("deleted") << false;
    }

    void theFolderItselfGoingAwayReloads()
    {
        QFETCH(bool, renamed);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("shown"));
        QVERIFY(QDir().mkdir(folder));
        TestFiles::write(folder + QStringLiteral("/a.txt"), {});
        TarrowState state(Place::folder(folder));
        QTRY_COMPARE(state.items().size(), 1);
        if (renamed)
            QVERIFY(QDir().rename(folder, dir.filePath(QStringLiteral("moved"))));
        else
            QVERIFY(QDir(folder).removeRecursively());
        QTRY_VERIFY(state.message().has_value());
        QVERIFY(state.items().isEmpty());
        QCOMPARE(state.place(), Place::folder(folder));
        QCOMPARE(HeldWatchAdd::kernelWatchCount(), 0);
    }

    void aBurstOfChangesGivesAHandfulOfReloads()
    {
        QTemporaryDir dir;
        TarrowState state(Place::folder(dir.path()));
        QTRY_VERIFY(!state.loading());
        QSignalSpy loads(&state, &TarrowState::loadingChanged);
        for (int i = 0; i < 1000; ++i)
            TestFiles::write(dir.filePath(QStringLiteral("f%1").arg(i)), {});
        QTRY_COMPARE(state.items().size(), 1000);
        // Let any reload still scheduled by the burst run before counting.
        QTest::qWait(400);
        QCOMPARE(state.items().size(), 1000);
        // Each reload sets and clears loading.
        QVERIFY2(loads.count() <= 10, qPrintable(QString::number(loads.count())));
    }

    // Changes during a listing do not supersede it: it publishes, then one more listing shows
    // the changes. A folder that keeps changing would otherwise never be shown.
    void changesDuringAListingWaitForIt_data()
    {
        QTest::addColumn<bool>("byNotification");
        QTest::newRow("folder events") << false;
        QTest::newRow("files-changed notification") << true;
    }
    void changesDuringAListingWaitForIt()
    {
        QFETCH(bool, byNotification);
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("a.txt")), {});
        std::atomic<int> listings{0};
        QSemaphore firstRead;
        QSemaphore release;
        const QString folder = dir.path();
        FolderListing::setListedHookForTesting([&, folder](const QString& listed) {
            if (listed != folder || ++listings > 1)
                return;
            firstRead.release();
            release.acquire();
        });
        TarrowState state(Place::folder(folder));
        QVERIFY(firstRead.tryAcquire(1, 5000));
        TestFiles::write(dir.filePath(QStringLiteral("b.txt")), {});
        if (byNotification)
            Notifications::shared().postFilesChanged();
        // Well past the reload the events schedule.
        QTest::qWait(600);
        QCOMPARE(listings.load(), 1);
        QVERIFY(state.loading());

        QSignalSpy published(&state, &TarrowState::itemsChanged);
        release.release();
        QTRY_COMPARE(sortedNames(state.items()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
        FolderListing::setListedHookForTesting(std::nullopt);
        // After folder events alone, the second listing reads only the entry they name.
        QCOMPARE(listings.load(), byNotification ? 2 : 1);
        // The first listing was shown as it was read, then the second.
        QCOMPARE(published.count(), 2);
        QVERIFY(!state.loading());
    }

    // A navigation clears the selection of the folder the window came from (going up selects
    // that folder instead), also when a change of hidden files supersedes the navigation's
    // listing before it publishes.
    void navigationSelectionHoldsWhenSuperseded_data()
    {
        QTest::addColumn<QString>("back");
        QTest::addColumn<bool>("subSelected");
        QTest::newRow("goBack") << QStringLiteral("goBack") << false;
        QTest::newRow("go") << QStringLiteral("go") << false;
        QTest::newRow("goUp") << QStringLiteral("goUp") << true;
    }
    void navigationSelectionHoldsWhenSuperseded()
    {
        QFETCH(QString, back);
        QFETCH(bool, subSelected);
        QTemporaryDir dir;
        const QString sub = dir.filePath(QStringLiteral("sub"));
        QVERIFY(QDir().mkdir(sub));
        const auto state = listedWindow(dir.path(), {QStringLiteral("sub")});
        QVERIFY(state);
        // Into the selected folder and out again before either listing has published.
        state->go(Place::folder(sub));
        if (back == QLatin1String("goBack"))
            state->goBack();
        else if (back == QLatin1String("goUp"))
            state->goUp();
        else
            state->go(Place::folder(dir.path()));
        state->setShowHidden(!state->showHidden());
        QTRY_VERIFY(!state->loading());
        QCOMPARE(state->place(), Place::folder(dir.path()));
        QCOMPARE(state->selection(), subSelected ? QSet<QString>{sub} : QSet<QString>{});
    }

    void aModelHoldsOneWatchAtMost()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("b")));
        {
            TarrowState state(Place::folder(dir.filePath(QStringLiteral("a"))));
            QTRY_COMPARE(HeldWatchAdd::kernelWatchCount(), 1);
            state.go(Place::folder(dir.filePath(QStringLiteral("b"))));
            state.reload();
            QVERIFY(HeldWatchAdd::kernelWatchCount() <= 1);
            QTRY_VERIFY(!state.loading());
            QCOMPARE(HeldWatchAdd::kernelWatchCount(), 1);
            state.go(Place::home());
            QCOMPARE(HeldWatchAdd::kernelWatchCount(), 0);
            state.goBack();
            QTRY_COMPARE(HeldWatchAdd::kernelWatchCount(), 1);
        }
        QCOMPARE(HeldWatchAdd::kernelWatchCount(), 0);
    }

    // A listing begins once its folder's watch is in place; a watch slow to come (a folder of a
    // million entries, a volume that stopped answering) holds it back only a moment, and when
    // it comes after the listing began, the folder is listed again: a change made between the
    // two shows, and so does every change after.
    void aWatchThatComesLateHasTheFolderListedAgain()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(u"a.txt"_s), {});
        std::atomic<int> wholeListings = 0;
        FolderListing::setListedHookForTesting([&](const QString&) { ++wholeListings; });
        HeldWatchAdd held(dir.path());
        TarrowState state(Place::folder(dir.path()));
        QVERIFY(held.reached());
        QTRY_VERIFY(!state.loading());
        QCOMPARE(sortedNames(state.items()), QStringList{u"a.txt"_s});
        TestFiles::write(dir.filePath(u"b.txt"_s), {});
        held.release();
        QTRY_COMPARE(sortedNames(state.items()), (QStringList{u"a.txt"_s, u"b.txt"_s}));
        QTRY_VERIFY(!state.loading());
        TestFiles::write(dir.filePath(u"c.txt"_s), {});
        QTRY_COMPARE(sortedNames(state.items()), (QStringList{u"a.txt"_s, u"b.txt"_s, u"c.txt"_s}));
        QTRY_VERIFY(!state.loading());
        FolderListing::setListedHookForTesting(std::nullopt);
        QCOMPARE(wholeListings.load(), 2);
        QCOMPARE(HeldWatchAdd::kernelWatchCount(), 1);
    }

    // A window that moved on or closed while its folder's watch was being added leaves no
    // watch of the kernel's that nobody owns.
    void aWatchAddedForAWindowGoneIsRemoved_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("moved on") << false;
        QTest::newRow("closed") << true;
    }
    void aWatchAddedForAWindowGoneIsRemoved()
    {
        QFETCH(bool, closed);
        QTemporaryDir dir;
        HeldWatchAdd held(dir.path());
        auto state = std::make_unique<TarrowState>(Place::folder(dir.path()));
        QVERIFY(held.reached());
        if (closed)
            state.reset();
        else
            state->go(Place::home());
        QCOMPARE(HeldWatchAdd::kernelWatchCount(), 1);
        held.release();
        QTRY_COMPARE(HeldWatchAdd::kernelWatchCount(), 0);
    }

    // A change of the folder's ".hidden" list reads again only the entries it hides or shows
    // anew (and the list itself), not the whole folder, unless they are many; the window comes
    // to show what a fresh listing shows.
    void aChangeOfTheHiddenListReadsWhatItChanges_data()
    {
        QTest::addColumn<QByteArray>("listBefore");
        QTest::addColumn<QByteArray>("listAfter");
        QTest::addColumn<bool>("showHidden");
        QTest::addColumn<int>("wholeListings");
        const QByteArray none = "(none)";
        QByteArray many;
        for (int i = 0; i < 70; ++i)
            many += "f" + QByteArray::number(i) + "\n";
        QTest::newRow("one hidden") << none << QByteArray("b.txt\n") << false << 0;
        QTest::newRow("one shown again") << QByteArray("a.txt\nb.txt\n") << QByteArray("b.txt\n") << false << 0;
        QTest::newRow("one hidden, one shown") << QByteArray("a.txt\n") << QByteArray("b.txt\n") << false << 0;
        QTest::newRow("list removed") << QByteArray("a.txt\nb.txt\n") << none << false << 0;
        QTest::newRow("shown hidden too") << QByteArray("a.txt\n") << QByteArray("b.txt\n") << true << 0;
        QTest::newRow("many hidden") << none << many << false << 1;
    }
    void aChangeOfTheHiddenListReadsWhatItChanges()
    {
        QFETCH(QByteArray, listBefore);
        QFETCH(QByteArray, listAfter);
        QFETCH(bool, showHidden);
        QFETCH(int, wholeListings);
        Settings::setValue(QStringLiteral("Tarrow.showHidden"), showHidden);
        QTemporaryDir dir;
        for (const QString& name : {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s})
            TestFiles::write(dir.filePath(name), {});
        for (int i = 0; i < 70; ++i)
            TestFiles::write(dir.filePath(u"f%1"_s.arg(i)), {});
        const QString list = dir.filePath(u".hidden"_s);
        if (listBefore != "(none)")
            TestFiles::write(list, listBefore);
        TarrowState state(Place::folder(dir.path()));
        QTRY_VERIFY(!state.loading());
        std::atomic<int> listings = 0;
        FolderListing::setListedHookForTesting([&](const QString&) { ++listings; });
        QSignalSpy loads(&state, &TarrowState::loadingChanged);

        if (listAfter == "(none)")
            QVERIFY(QFile::remove(list));
        else
            TestFiles::write(list, listAfter);
        QStringList expected;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            const bool listed = listAfter != "(none)" && listAfter.split('\n').contains(name.toUtf8());
            if (showHidden || (!name.startsWith(u'.') && !listed))
                expected.append(name);
        }
        expected.sort();
        QTRY_COMPARE(sortedNames(state.items()), expected);
        QTRY_VERIFY(loads.count() >= 2 && !state.loading());
        FolderListing::setListedHookForTesting(std::nullopt);
        QCOMPARE(listings.load(), wholeListings);
        const auto fresh = listedWindow(dir.path());
        QVERIFY(fresh);
        QTRY_COMPARE(itemsById(state.items()), itemsById(fresh->items()));
        QCOMPARE(namesOf(state.visibleItems()), namesOf(fresh->visibleItems()));
    }

    void onlyTheNewestLoadPublishes()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a"));
        const QString b = dir.filePath(QStringLiteral("b"));
        QVERIFY(QDir().mkdir(a));
        QVERIFY(QDir().mkdir(b));
        TestFiles::write(a + QStringLiteral("/old.txt"), {});
        TestFiles::write(b + QStringLiteral("/b.txt"), {});

        // The first listing of A is held back after reading its folder; meanwhile A changes, the
        // window goes to B and back to A, and that second listing of A is published first.
        QSemaphore firstListingRead;
        QSemaphore release;
        std::atomic<bool> first = true;
        FolderListing::setListedHookForTesting([&, a](const QString& folder) {
            if (folder != a || !first.exchange(false))
                return;
            firstListingRead.release();
            release.acquire();
        });
        TarrowState state(Place::folder(a));
        QVERIFY(firstListingRead.tryAcquire(1, 5000));
        TestFiles::write(a + QStringLiteral("/new.txt"), {});
        state.go(Place::folder(b));
        QTRY_COMPARE(sortedNames(state.items()), QStringList{QStringLiteral("b.txt")});
        state.goBack();
        QTRY_COMPARE(state.items().size(), 2);
        QVERIFY(!state.loading());

        QSignalSpy published(&state, &TarrowState::itemsChanged);
        release.release();
        Queues::listing().waitForDone();
        QCoreApplication::processEvents();
        FolderListing::setListedHookForTesting(std::nullopt);
        QCOMPARE(published.count(), 0);
        QCOMPARE(sortedNames(state.items()), (QStringList{QStringLiteral("new.txt"), QStringLiteral("old.txt")}));
    }

    // A few entries changed in a watched folder are read again alone, and the window then
    // shows what a whole listing shows: the hidden rule (a leading "." and the ".hidden"
    // file), a link under its own path, the items sorted.
    void aFewChangedEntriesAreReadAlone()
    {
        QTemporaryDir dir;
        for (const QString& name : {u"keep.txt"_s, u"gone.txt"_s, u"old.txt"_s, u"target.txt"_s})
            TestFiles::write(dir.filePath(name), {});
        TestFiles::write(dir.filePath(u".hidden"_s), "secret.txt\n");
        TarrowState state(Place::folder(dir.path()));
        QTRY_VERIFY(!state.loading());
        QCOMPARE(state.items().size(), 4);
        std::atomic<int> wholeListings = 0;
        FolderListing::setListedHookForTesting([&](const QString&) { ++wholeListings; });

        TestFiles::write(dir.filePath(u"new.txt"_s), {});
        TestFiles::write(dir.filePath(u"secret.txt"_s), {});
        TestFiles::write(dir.filePath(u".dot"_s), {});
        QVERIFY(QFile::link(dir.filePath(u"target.txt"_s), dir.filePath(u"link"_s)));
        QVERIFY(QFile::remove(dir.filePath(u"gone.txt"_s)));
        QVERIFY(QFile::rename(dir.filePath(u"old.txt"_s), dir.filePath(u"renamed.txt"_s)));
        const QStringList expected{u"keep.txt"_s, u"new.txt"_s, u"renamed.txt"_s, u"target.txt"_s, u"target.txt"_s};
        QTRY_COMPARE(sortedNames(state.items()), expected);
        QTRY_VERIFY(!state.loading());
        FolderListing::setListedHookForTesting(std::nullopt);
        QCOMPARE(wholeListings.load(), 0);
        QVERIFY(itemWithId(state, dir.filePath(u"link"_s)));

        const auto whole = listedWindow(dir.path());
        QVERIFY(whole);
        QCOMPARE(sortedNames(state.items()), sortedNames(whole->items()));
        QCOMPARE(state.visibleItems(), VisibleItems::compute(state.items(), {QString(), state.sortOrder()}));
    }

    // Whatever another program does to an entry in place, or to the folder's ".hidden" list,
    // the window comes to show what a fresh listing of the folder shows: the new sizes and
    // dates, each item's place in the sort, also among the items it ties with, and the items
    // the list hides. The entry changed is the first listed of five that tie.
    void changesInPlaceShowAsAFreshListing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<SortOrder>("order");
        const SortOrder bySize{SortComparator{SortComparator::Field::size, true}};
        const SortOrder byKind{SortComparator{SortComparator::Field::kind, true}};
        QTest::newRow("append in place") << u"append"_s << bySize;
        QTest::newRow("truncate") << u"truncate"_s << bySize;
        QTest::newRow("chmod") << u"chmod"_s << bySize;
        QTest::newRow("touch") << u"touch"_s << bySize;
        QTest::newRow("touch, by kind") << u"touch"_s << byKind;
        QTest::newRow("append, by kind") << u"append"_s << byKind;
        QTest::newRow(".hidden created") << u"hidden created"_s << bySize;
        QTest::newRow(".hidden replaced by rename") << u"hidden renamed"_s << bySize;
        QTest::newRow(".hidden edited") << u"hidden edited"_s << bySize;
    }
    void changesInPlaceShowAsAFreshListing()
    {
        QFETCH(QString, change);
        QFETCH(SortOrder, order);
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(u"a.txt"_s), "a");
        for (const QString& name : {u"log.txt"_s, u"t1.txt"_s, u"t2.txt"_s, u"t3.txt"_s, u"t4.txt"_s})
            TestFiles::write(dir.filePath(name), "log");
        TestFiles::write(dir.filePath(u"b.txt"_s), "bbbbb");
        TestFiles::write(dir.filePath(u"c.txt"_s), "cccccccc");
        if (change == u"hidden edited")
            TestFiles::write(dir.filePath(u".hidden"_s), "a.txt\n");
        TarrowState state(Place::folder(dir.path()));
        state.setSortOrder(order);
        QTRY_VERIFY(!state.loading());
        const QList<FileItem> before = itemsById(state.items());
        const QList<FileItem>& listed = state.items();
        const auto tied = std::find_if(listed.cbegin(), listed.cend(), [](const FileItem& i) { return i.size == 3; });
        QVERIFY(tied != listed.cend());
        const QString log = tied->id;
        const QByteArray logName = tied->name.toUtf8();
        const QByteArray logPath = QFile::encodeName(log);
        QSignalSpy loads(&state, &TarrowState::loadingChanged);

        if (change == u"append") {
            QVERIFY(appendTo(log, "and the lines after it"));
        } else if (change == u"truncate") {
            QCOMPARE(::truncate(logPath.constData(), 0), 0);
        } else if (change == u"chmod") {
            QCOMPARE(::chmod(logPath.constData(), 0600), 0);
        } else if (change == u"touch") {
            const timespec times[2] = {{978307200, 0}, {978307200, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, logPath.constData(), times, 0), 0);
        } else if (change == u"hidden created") {
            TestFiles::write(dir.filePath(u".hidden"_s), logName + "\n");
        } else if (change == u"hidden renamed") {
            TestFiles::write(dir.filePath(u".hidden.new"_s), "b.txt\n" + logName + "\n");
            QVERIFY(QFile::rename(dir.filePath(u".hidden.new"_s), dir.filePath(u".hidden"_s)));
        } else {
            QVERIFY(appendTo(dir.filePath(u".hidden"_s), "c.txt\n"));
        }

        // The window reads the change before the fresh listing begins: a watch of the same
        // folder made earlier would be told of the change too.
        QTRY_VERIFY(loads.count() >= 2 && !state.loading() && !state.visibleItemsPending());
        const auto fresh = listedWindow(dir.path());
        QVERIFY(fresh);
        fresh->setSortOrder(state.sortOrder());
        if (change != u"chmod")
            QVERIFY(itemsById(fresh->items()) != before);
        QCOMPARE(itemsById(state.items()), itemsById(fresh->items()));
        QCOMPARE(namesOf(state.items()), namesOf(fresh->items()));
        QCOMPARE(namesOf(state.visibleItems()), namesOf(fresh->visibleItems()));
    }

    // A folder too large to sort on the spot is sorted beside its listing: the window gets its
    // visible list with its items, as a fresh computation would make it; a filter typed then
    // gives its list a moment later.
    void aLargeFolderArrivesSorted()
    {
        QTemporaryDir dir;
        const int count = int(VisibleItems::kComputedOnTheSpot) + 5;
        for (int i = 0; i < count; ++i)
            TestFiles::write(dir.filePath(u"f%1.txt"_s.arg(1 + i * 7919 % count)), {});
        TarrowState state(Place::folder(dir.path()));
        QSignalSpy visible(&state, &TarrowState::visibleItemsChanged);
        QTRY_VERIFY(!state.loading());
        QVERIFY(!state.visibleItemsPending());
        QCOMPARE(visible.count(), 1);
        QCOMPARE(state.items().size(), count);
        QCOMPARE(state.visibleItems(), VisibleItems::compute(state.items(), {QString(), state.sortOrder()}));
        QCOMPARE(state.visibleItems().first().name, u"f1.txt"_s);
        // The items keep the order in which the folder gives its entries, whatever the sort.
        QStringList given;
        DirectoryStream stream(QFile::encodeName(dir.path()).constData(), 0);
        while (const dirent* entry = stream.next())
            given.append(QString::fromUtf8(entry->d_name));
        QCOMPARE(namesOf(state.items()), given);

        state.setSearch(u"f1"_s);
        QVERIFY(state.visibleItemsPending());
        QTRY_VERIFY(!state.visibleItemsPending());
        QCOMPARE(state.visibleItems(), VisibleItems::compute(state.items(), {u"f1"_s, state.sortOrder()}));
    }
};

PELMORA_TEST_MAIN(ListingTest)
#include "tst_listing.moc"
