/*
 * Tests how TarrowState turns settings, listed items, search text and sort order into what a
 * window shows, selects, reveals and renames. Each test builds its own state, either over a home
 * place with items set by hand through the local item helper, or over a temporary folder whose
 * listing runs asynchronously and must be awaited with QTRY_ macros before anything is checked.
 * Settings persist across tests, so init clears the three keys first. Signal spies count
 * announcements, and Settings::contains tells whether a call wrote its value.
 */
#include "ListedWindow.h"
#include "TestEnvironment.h"
#include "model/TarrowState.h"
#include "platform/DelayedWork.h"
#include "platform/Notifications.h"
#include "platform/Settings.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// Ids are "/pasta/" plus the name, which is what the selection tests look up. A folder's size is
// forced to -1 whatever is passed. Every item gets the same modified time, so only name and size
// can order them.
FileItem item(const QString& name, bool isFolder = false, qint64 size = 0)
{
    FileItem made;
    made.id = QStringLiteral("/pasta/") + name;
    made.name = name;
    made.isFolder = isFolder;
    made.size = isFolder ? -1 : size;
    made.modified = FileItem::distantPast();
    return made;
}

// These are the only keys the tests read or write. init removes all three so that a value stored
// by one test never shapes the next.
const QString kViewModeKey = QStringLiteral("Tarrow.viewMode");
const QString kShowHiddenKey = QStringLiteral("Tarrow.showHidden");
const QString kPreviewKey = QStringLiteral("Tarrow.preview");
} // namespace

class WindowModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before every test function, so each one starts with none of these keys
    // stored.
    void init()
    {
        for (const QString& key : {kViewModeKey, kShowHiddenKey, kPreviewKey})
            Settings::remove(key);
    }

    // An unreadable or wrongly cased stored mode falls back to details rather than failing. "List"
    // differs from a valid mode only by case, so the stored text is matched case-sensitively.
    void creationReadsSettingsWithoutWritingThem_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("mode");
        QTest::newRow("large icons") << QVariant(QStringLiteral("largeIcons")) << int(ViewMode::largeIcons);
        QTest::newRow("unknown") << QVariant(QStringLiteral("tiles")) << int(ViewMode::details);
        QTest::newRow("wrong case") << QVariant(QStringLiteral("List")) << int(ViewMode::details);
        QTest::newRow("absent") << QVariant() << int(ViewMode::details);
    }

    // Preview is stored as true to show that stored values are read. Show-hidden is left unstored
    // to show that creation does not fill in defaults.
    void creationReadsSettingsWithoutWritingThem()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, mode);
        if (stored.isValid())
            Settings::setValue(kViewModeKey, stored);
        Settings::setValue(kPreviewKey, true);
        TarrowState state(Place::home());
        QCOMPARE(int(state.viewMode()), mode);
        QVERIFY(state.showPreview());
        QVERIFY(!state.showHidden());
        QCOMPARE(state.sortOrder(), SortOrder{SortComparator{}});
        // For the "absent" row, stored is an invalid QVariant, so this also checks that creation
        // wrote no view mode.
        QCOMPARE(Settings::value(kViewModeKey), stored);
        QVERIFY(!Settings::contains(kShowHiddenKey));
    }

    void filterAndSort_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<SortOrder>("order");
        QTest::addColumn<QStringList>("visible");
        const SortOrder byName{SortComparator{}};
        const SortOrder byNameDescending{SortComparator{SortComparator::Field::name, false}};
        // Listing order is Zeta, fotos, notas, foto 10, Relatório, relatorio, foto 2. The two
        // folders lead, names compare by number ("foto 2" before "foto 10") and ignore case
        // ("fotos" before "Zeta").
        QTest::newRow("no filter, folders first") << QString() << byName
            << QStringList{u"fotos"_s, u"Zeta"_s, u"foto 2.jpg"_s, u"foto 10.jpg"_s, u"notas.txt"_s, u"Relatório.pdf"_s, u"relatorio.txt"_s};
        // Descending reverses the order within folders and within files, but folders still come
        // first.
        QTest::newRow("descending keeps folders first") << QString() << byNameDescending
            << QStringList{u"Zeta"_s, u"fotos"_s, u"relatorio.txt"_s, u"Relatório.pdf"_s, u"notas.txt"_s, u"foto 10.jpg"_s, u"foto 2.jpg"_s};
        // "RELAT" matches both names regardless of case. "relatorio" matches only the unaccented
        // one, so accents are significant.
        QTest::newRow("case ignored, accents kept") << QStringLiteral("RELAT") << byName
            << QStringList{u"Relatório.pdf"_s, u"relatorio.txt"_s};
        QTest::newRow("accentless filter misses accented name") << QStringLiteral("relatorio") << byName
            << QStringList{u"relatorio.txt"_s};
        // The filter spells ó as o plus a combining acute accent. It still finds the precomposed
        // name, so both sides are normalized before matching.
        QTest::newRow("decomposed filter matches composed name") << QStringLiteral("Relato\u0301rio") << byName
            << QStringList{u"Relatório.pdf"_s};
        // The filter "  foto " is trimmed to "foto", which matches the folder and both photos but
        // not notas.txt.
        QTest::newRow("blanks trimmed") << QStringLiteral("  foto ") << byName
            << QStringList{u"fotos"_s, u"foto 2.jpg"_s, u"foto 10.jpg"_s};
        QTest::newRow("only blanks shows all") << QStringLiteral(" \t ") << byName
            << QStringList{u"fotos"_s, u"Zeta"_s, u"foto 2.jpg"_s, u"foto 10.jpg"_s, u"notas.txt"_s, u"Relatório.pdf"_s, u"relatorio.txt"_s};
        // Only spaces and tabs are trimmed. The line feed stays in the filter, so nothing matches.
        QTest::newRow("line feed is not a blank") << QStringLiteral("foto\n") << byName << QStringList{};
        // File sizes are notas 1, foto 10 5, Relatório 7, relatorio 1 and foto 2 9. The tie at 1
        // keeps listing order (notas, then relatorio), and the folders still lead.
        QTest::newRow("by size, ties keep listing order")
            << QString() << SortOrder{SortComparator{SortComparator::Field::size, true}}
            << QStringList{u"Zeta"_s, u"fotos"_s, u"notas.txt"_s, u"relatorio.txt"_s, u"foto 10.jpg"_s, u"Relatório.pdf"_s, u"foto 2.jpg"_s};
        // An empty order drops sorting but not grouping: folders first, then files as listed.
        QTest::newRow("empty order keeps listing order") << QString() << SortOrder{}
            << QStringList{u"Zeta"_s, u"fotos"_s, u"notas.txt"_s, u"foto 10.jpg"_s, u"Relatório.pdf"_s, u"relatorio.txt"_s, u"foto 2.jpg"_s};
    }

    void filterAndSort()
    {
        QFETCH(QString, filter);
        QFETCH(SortOrder, order);
        QFETCH(QStringList, visible);
        TarrowState state(Place::home());
        state.setItems({item(u"Zeta"_s, true), item(u"fotos"_s, true), item(u"notas.txt"_s, false, 1), item(u"foto 10.jpg"_s, false, 5),
                        item(u"Relatório.pdf"_s, false, 7), item(u"relatorio.txt"_s, false, 1), item(u"foto 2.jpg"_s, false, 9)});
        state.setSortOrder(order);
        state.setSearch(filter);
        QCOMPARE(namesOf(state.visibleItems()), visible);
    }

    void visibleItemsFollowEveryInput()
    {
        TarrowState state(Place::home());
        state.setItems({item(u"b"_s), item(u"a"_s)});
        QCOMPARE(namesOf(state.visibleItems()), (QStringList{u"a"_s, u"b"_s}));
        state.setItems({item(u"c"_s), item(u"a"_s), item(u"b"_s)});
        QCOMPARE(namesOf(state.visibleItems()), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        state.setSortOrder({SortComparator{SortComparator::Field::name, false}});
        QCOMPARE(namesOf(state.visibleItems()), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
        state.setSearch(QStringLiteral("b"));
        QCOMPARE(namesOf(state.visibleItems()), QStringList{u"b"_s});
        // A search place lists results its own way: the search box does not filter them.
        state.setPlace(Place::search(QStringLiteral("x"), QStringLiteral("/pasta")));
        // Under a search place the "b" filter no longer applies, while the descending order does,
        // so all three items show.
        QCOMPARE(namesOf(state.visibleItems()), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    }

    void selectAllTakesTheFilteredItems()
    {
        TarrowState state(Place::home());
        state.setItems({item(u"zeta.txt"_s), item(u"alfa.txt"_s), item(u"beta.pdf"_s), item(u"gama.txt"_s)});
        state.setSearch(QStringLiteral("TXT"));
        // Select-all takes only the three .txt items the filter leaves. selectedItems returns them
        // in listing order (zeta, alfa, gama), not in the visible name order.
        state.selectAll();
        QCOMPARE(state.selection().size(), 3);
        QVERIFY(!state.selection().contains(QStringLiteral("/pasta/beta.pdf")));
        QCOMPARE(namesOf(state.selectedItems()), (QStringList{u"zeta.txt"_s, u"alfa.txt"_s, u"gama.txt"_s}));
        // A selected item the filter hides is still a selected item; an unlisted path is not.
        state.setSelection({QStringLiteral("/pasta/beta.pdf"), QStringLiteral("/pasta/sumiu.txt")});
        QCOMPARE(namesOf(state.selectedItems()), QStringList{u"beta.pdf"_s});
    }

    void zoomStepsAndStopsAtTheEnds_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("bigger");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("written");
        // At either end of the zoom range, zooming further changes nothing, writes nothing and
        // announces nothing. From list it steps to mediumIcons or down to details.
        QTest::newRow("smallest, smaller") << int(ViewMode::details) << false << int(ViewMode::details) << false;
        QTest::newRow("largest, bigger") << int(ViewMode::extraLargeIcons) << true << int(ViewMode::extraLargeIcons) << false;
        QTest::newRow("list, bigger") << int(ViewMode::list) << true << int(ViewMode::mediumIcons) << true;
        QTest::newRow("list, smaller") << int(ViewMode::list) << false << int(ViewMode::details) << true;
    }

    void zoomStepsAndStopsAtTheEnds()
    {
        QFETCH(int, from);
        QFETCH(bool, bigger);
        QFETCH(int, to);
        QFETCH(bool, written);
        // The mode is stored before construction so the state starts at "from". The key is then
        // removed so that Settings::contains afterwards shows only what zoom wrote.
        Settings::setValue(kViewModeKey, ViewMode(ViewMode::Value(from)).rawValue());
        TarrowState state(Place::home());
        Settings::remove(kViewModeKey);
        QSignalSpy announced(&state, &TarrowState::viewModeChanged);
        state.zoom(bigger);
        QCOMPARE(int(state.viewMode()), to);
        QCOMPARE(Settings::contains(kViewModeKey), written);
        QCOMPARE(announced.count(), written ? 1 : 0);
        if (written)
            QCOMPARE(Settings::value(kViewModeKey).toString(), ViewMode(ViewMode::Value(to)).rawValue());
    }

    // QTRY_VERIFY waits out the initial listing of the empty folder before the spies start
    // counting.
    void equalAssignmentsAnnounceAndSave()
    {
        QTemporaryDir dir;
        TarrowState state(Place::folder(dir.path()));
        QTRY_VERIFY(!state.loading());
        QSignalSpy hidden(&state, &TarrowState::showHiddenChanged);
        QSignalSpy loading(&state, &TarrowState::loadingChanged);
        QSignalSpy search(&state, &TarrowState::searchChanged);
        // Assigning the default false still announces once, saves the key and starts a new
        // listing. That listing sets and then clears loading, giving exactly two loadingChanged
        // signals.
        state.setShowHidden(false);
        QCOMPARE(hidden.count(), 1);
        QVERIFY(Settings::contains(kShowHiddenKey));
        QVERIFY(state.loading());
        QTRY_VERIFY(!state.loading());
        QCOMPARE(loading.count(), 2);
        // Assigning the current search text still emits searchChanged once.
        state.setSearch(state.search());
        QCOMPARE(search.count(), 1);
        state.setShowPreview(false);
        QVERIFY(Settings::contains(kPreviewKey));
    }

    // Re-selecting the same item still announces but neither cancels the pending rename nor
    // restarts its timestamp. Only a different selection cancels it.
    void selectionChangeCancelsAPendingRename()
    {
        TarrowState state(Place::home());
        state.setSelection({QStringLiteral("/pasta/a")});
        // A slow second click on the selected item's name schedules the rename.
        state.inPlaceRename().setClock([] { return QDateTime::currentDateTime().addSecs(5); });
        const QDateTime before = state.inPlaceRename().selectedAt();
        state.nameClicked(item(u"a"_s), 1);
        QVERIFY(state.inPlaceRename().pendingRename());
        QSignalSpy announced(&state, &TarrowState::selectionChanged);
        state.setSelection({QStringLiteral("/pasta/a")});
        QCOMPARE(announced.count(), 1);
        QVERIFY(!state.inPlaceRename().pendingRename()->isCancelled());
        QCOMPARE(state.inPlaceRename().selectedAt(), before);
        state.setSelection({QStringLiteral("/pasta/b")});
        QVERIFY(state.inPlaceRename().pendingRename()->isCancelled());
        QVERIFY(state.inPlaceRename().selectedAt() >= before);
    }

    // A draft survives re-renaming the same item. It is dropped when another item, or none, is
    // being renamed.
    void renamingAnotherItemDropsTheDraft()
    {
        TarrowState state(Place::home());
        state.setRenaming(item(u"a"_s));
        state.inPlaceRename().setRenameDraft(QStringLiteral("novo"));
        state.setRenaming(item(u"a"_s));
        QCOMPARE(state.inPlaceRename().renameDraft(), std::optional<QString>(QStringLiteral("novo")));
        state.setRenaming(item(u"b"_s));
        QVERIFY(!state.inPlaceRename().renameDraft());
        state.inPlaceRename().setRenameDraft(QStringLiteral("outro"));
        state.setRenaming(std::nullopt);
        QVERIFY(!state.inPlaceRename().renameDraft());
    }

    // File change notices that arrive during a rename start no listing and are only remembered.
    void aReloadDuringARenameWaitsForIt()
    {
        QTemporaryDir dir;
        TarrowState state(Place::folder(dir.path()));
        QTRY_VERIFY(!state.loading());
        state.setRenaming(item(u"a"_s));
        QSignalSpy loading(&state, &TarrowState::loadingChanged);
        Notifications::shared().postFilesChanged();
        Notifications::shared().postFilesChanged();
        QVERIFY(state.inPlaceRename().reloadAfterRename());
        QCOMPARE(loading.count(), 0);
        // Finishing the rename, here with no new name, clears the remembered request and runs the
        // deferred reload. The two notices collapse into that one reload.
        state.finishRename(item(u"a"_s), std::nullopt);
        QVERIFY(!state.inPlaceRename().reloadAfterRename());
        QTRY_VERIFY(!state.loading());
        // One reload: loading set, then cleared.
        QCOMPARE(loading.count(), 2);
    }

    // The reload runs right after go, before go's own listing has finished. The selection of
    // alvo.txt asked for by go must survive the reload.
    void aReloadKeepsTheItemAGoWasToSelect()
    {
        QTemporaryDir dir;
        QFile(dir.filePath(QStringLiteral("alvo.txt"))).open(QIODevice::WriteOnly);
        TarrowState state(Place::home());
        state.go(Place::folder(dir.path()), dir.filePath(QStringLiteral("alvo.txt")));
        state.reload();
        QTRY_VERIFY(!state.loading());
        QCOMPARE(state.selection(), QSet<QString>{dir.filePath(QStringLiteral("alvo.txt"))});
    }

    // Only a selection the program chose asks to be shown; the user's own selection and a
    // listing that only drops what another program removed leave nothing to reveal.
    void aSelectionTheProgramChoosesIsRevealedOnce()
    {
        QTemporaryDir dir;
        for (const char* name : {"a", "b", "c"})
            QFile(dir.filePath(QLatin1String(name))).open(QIODevice::WriteOnly);
        const auto path = [&dir](const char* name) { return dir.filePath(QLatin1String(name)); };
        // QVERIFY(state) guards the later calls, which dereference the pointer.
        std::unique_ptr<TarrowState> state = listedWindow(dir.path());
        QVERIFY(state);
        QSignalSpy announced(state.get(), &TarrowState::pendingRevealChanged);

        state->selectRevealing({path("a"), path("b")});
        QCOMPARE(state->selection(), (QSet<QString>{path("a"), path("b")}));
        QCOMPARE(state->pendingReveal(), (QSet<QString>{path("a"), path("b")}));
        QVERIFY(announced.count() > 0);
        // Another program removes one: the listing keeps the other, still to be shown.
        QVERIFY(QFile::remove(path("b")));
        // The removal reaches the state only through its own relisting, so the test waits for the
        // item count to drop.
        QTRY_COMPARE(state->items().size(), 2);
        QCOMPARE(state->selection(), QSet<QString>{path("a")});
        QCOMPARE(state->pendingReveal(), QSet<QString>{path("a")});
        state->revealShown();
        QVERIFY(state->pendingReveal().isEmpty());

        // Shown once, a selection that shrinks asks for nothing.
        state->selectRevealing({path("a"), path("c")});
        // revealShown clears the pending reveal. When c is removed afterwards, the shrunken
        // selection must not create a new one.
        state->revealShown();
        QVERIFY(QFile::remove(path("c")));
        QTRY_COMPARE(state->items().size(), 1);
        QCOMPARE(state->selection(), QSet<QString>{path("a")});
        QVERIFY(state->pendingReveal().isEmpty());

        // The user's own selection drops a reveal still pending.
        state->selectRevealing({path("a")});
        // A plain setSelection, even of the same path, drops the reveal requested just before.
        state->setSelection({path("a")});
        QVERIFY(state->pendingReveal().isEmpty());

        // Going up selects and reveals the folder left; so does a file shown in its folder.
        state->go(Place::folder(dir.path()), path("a"));
        QCOMPARE(state->pendingReveal(), QSet<QString>{path("a")});
    }

    // A file given at the opening is selected by the first listing and again a moment later;
    // a newer request to show other items in the window drops that second selection.
    void aShownSelectionReplacesTheOpeningsDelayedOne()
    {
        QTemporaryDir dir;
        for (const char* name : {"a", "b"})
            QFile(dir.filePath(QLatin1String(name))).open(QIODevice::WriteOnly);
        // The second constructor argument names a file to select once the first listing arrives.
        TarrowState state(Place::folder(dir.path()), {dir.filePath(u"a"_s)});
        QTRY_VERIFY(!state.loading());
        QCOMPARE(state.selection(), QSet<QString>{dir.filePath(u"a"_s)});
        QCOMPARE(state.pendingReveal(), QSet<QString>{dir.filePath(u"a"_s)});
        state.selectShown({dir.filePath(u"b"_s)});
        // Waiting just past kSelectDelayMs lets the opening's delayed reselection fire if it were
        // still scheduled. The selection stays b, so selectShown dropped it.
        QTest::qWait(TarrowState::kSelectDelayMs + 100);
        QCOMPARE(state.selection(), QSet<QString>{dir.filePath(u"b"_s)});
        QCOMPARE(state.pendingReveal(), QSet<QString>{dir.filePath(u"b"_s)});
    }
};

PELMORA_TEST_MAIN(WindowModelTest)
#include "tst_windowmodel.moc"
