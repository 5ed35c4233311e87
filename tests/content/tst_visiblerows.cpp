/*
 * Tests of VisibleItemsModel, the item model over a TarrowState's visible items. A change of the
 * items must reach views as inserted, removed and changed row ranges rather than a reset, while a
 * new sort order or place must reset. A list too large to compute at once must arrive later, and
 * only for the latest inputs. A reload must leave a table's scroll position alone. Most tests feed
 * FileItems straight into a state on the home place; one lists a real temporary folder through
 * listedWindow and changes files on disk. RowSignals records the signals and replays each range on
 * its own copy of the names.
 */
#include <QApplication>

#include "ListedWindow.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "content/DetailsView.h"
#include "content/VisibleItemsModel.h"
#include "model/TarrowState.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// A file of a folder that never exists. The window model shows the home page, which lists
// nothing, so no listing replaces the items a test sets.
FileItem file(const QString& name, qint64 size = 1)
{
    // Only path, name and size vary between items; date and kind are the same for all, so a new
    // size is the one change of values a test can make.
    return FileItem{u"/nowhere/"_s + name, name, false, size, FileItem::distantPast(), u"Texto"_s};
}

QList<FileItem> files(const QStringList& names)
{
    QList<FileItem> made;
    for (const QString& name : names)
        made.append(file(name));
    return made;
}

// Names in row order as the model gives them, the form every comparison of rows uses.
QStringList rowNames(const VisibleItemsModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.item(row).name);
    return names;
}

// The row signals a model emits, and whether after each removal or insertion its rows were
// those before with that range removed or inserted.
struct RowSignals {
    // Must be built after the model holds its starting rows, since shown copies them here and
    // every later range is applied to that copy.
    explicit RowSignals(const VisibleItemsModel& model)
        : insertions(&model, &QAbstractItemModel::rowsInserted)
        , removals(&model, &QAbstractItemModel::rowsRemoved)
        , changes(&model, &QAbstractItemModel::dataChanged)
        , resets(&model, &QAbstractItemModel::modelReset)
        , shown(rowNames(model))
    {
        // rowsRemoved comes after the rows are gone, so removing the same range from shown must
        // give the model's current names; one mismatch clears consistent for good.
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context, [this, &model](const QModelIndex&, int first, int last) {
            shown.remove(first, last - first + 1);
            consistent = consistent && rowNames(model) == shown;
        });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context, [this, &model](const QModelIndex&, int first, int last) {
            // After an insertion the new rows are already in the model, so their names are read
            // from it at the positions the signal gives.
            for (int row = first; row <= last; ++row)
                shown.insert(row, model.item(row).name);
            consistent = consistent && rowNames(model) == shown;
        });
    }

    QObject context; // ends the row bookkeeping with this object
    QSignalSpy insertions;
    QSignalSpy removals;
    QSignalSpy changes;
    QSignalSpy resets;
    QStringList shown;
    bool consistent = true;
};

} // namespace

class VisibleRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A change of the items publishes the rows it touches; only a change with no row in common
    // resets, and a row kept keeps its persistent index. After every step the rows are those of
    // the step before with its range removed or inserted.
    void aChangeOfTheItemsPublishesRows_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("changedSize");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("changed");
        QTest::addColumn<bool>("reset");
        const QStringList abcd{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        QTest::newRow("one added") << abcd << QStringList{u"a"_s, u"b"_s, u"bb"_s, u"c"_s, u"d"_s} << QString() << 1 << 0 << 0 << false;
        QTest::newRow("added at the end") << abcd << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s} << QString() << 1 << 0 << 0 << false;
        QTest::newRow("one removed") << abcd << QStringList{u"a"_s, u"c"_s, u"d"_s} << QString() << 0 << 1 << 0 << false;
        QTest::newRow("first removed") << abcd << QStringList{u"b"_s, u"c"_s, u"d"_s} << QString() << 0 << 1 << 0 << false;
        QTest::newRow("one grew") << abcd << abcd << u"c"_s << 0 << 0 << 1 << false;
        // A rename counts as removing the old name and inserting the new one, not as a change in
        // place.
        QTest::newRow("renamed in place") << abcd << QStringList{u"a"_s, u"b2"_s, u"c"_s, u"d"_s} << QString() << 1 << 1 << 0 << false;
        QTest::newRow("renamed across") << abcd << QStringList{u"a"_s, u"c"_s, u"d"_s, u"e"_s} << QString() << 1 << 1 << 0 << false;
        QTest::newRow("first renamed last") << abcd << QStringList{u"b"_s, u"c"_s, u"d"_s, u"z"_s} << QString() << 1 << 1 << 0 << false;
        QStringList forty;
        for (int i = 1; i <= 40; ++i)
            forty.append(u"f"_s + QString::number(i));
        QStringList thinned = forty.mid(1, 8) + forty.mid(14);
        thinned.insert(thinned.indexOf(u"f30"_s), u"f29a"_s);
        // f1 and f10 to f14 leave as two separate runs, hence 2 removals; f29a is 1 insertion, and
        // f20's new size is 1 change.
        QTest::newRow("blocks of a longer list") << forty << thinned << u"f20"_s << 1 << 2 << 1 << false;
        // Counts are per range, not per item. 0 goes in at the front, b and d leave as two ranges,
        // and cc with e arrive together as one range, so there are 2 insertions and 2 removals.
        QTest::newRow("scattered") << abcd << QStringList{u"0"_s, u"a"_s, u"c"_s, u"cc"_s, u"e"_s} << QString() << 2 << 2 << 0 << false;
        // With no row in common, the model resets instead of publishing ranges.
        QTest::newRow("all emptied") << abcd << QStringList{} << QString() << 0 << 0 << 0 << true;
        QTest::newRow("nothing in common") << abcd << QStringList{u"x"_s, u"y"_s} << QString() << 0 << 0 << 0 << true;
    }
    void aChangeOfTheItemsPublishesRows()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, changedSize);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, changed);
        QFETCH(bool, reset);
        TarrowState state(Place::home());
        state.setItems(files(before));
        VisibleItemsModel model(&state, VisibleItemsModel::folderColumns());
        // Taken before the change; if the old last name survives, this index must still point at
        // it.
        const QPersistentModelIndex last = model.index(model.rowCount() - 1, 0);
        RowSignals emitted(model);

        QList<FileItem> next = files(after);
        for (FileItem& item : next) {
            // Size 100 leaves the name, and with it the row, as it was, so only a data change is
            // expected.
            if (item.name == changedSize)
                item.size = 100;
        }
        state.setItems(next);

        QCOMPARE(rowNames(model), namesOf(state.visibleItems()));
        QVERIFY(emitted.consistent);
        QCOMPARE(emitted.resets.count(), reset ? 1 : 0);
        QCOMPARE(emitted.insertions.count(), inserted);
        QCOMPARE(emitted.removals.count(), removed);
        QCOMPARE(emitted.changes.count(), changed);
        // Found by path, since the row may have moved.
        if (!changedSize.isEmpty())
            QCOMPARE(model.item(model.row(u"/nowhere/"_s + changedSize)).size, 100);
        // A reset invalidates persistent indexes, so the last row is checked only when there was
        // none.
        if (!reset && after.contains(before.last()))
            QCOMPARE(last.data().toString(), before.last());
    }

    // Entries created, removed or replaced in a shown folder are read again alone, and the
    // rows follow what that reading told, range by range, without a reset: every row kept
    // keeps its persistent index, also a file replaced where it stood, which only shows its
    // new values.
    void aFolderChangeIsPublishedAsTold_data()
    {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<QStringList>("replaced");
        QTest::newRow("first and last removed") << QStringList{u"a"_s, u"h"_s} << QStringList{} << QStringList{};
        QTest::newRow("created among") << QStringList{} << QStringList{u"cc"_s, u"0"_s, u"z"_s} << QStringList{};
        QTest::newRow("created and removed") << QStringList{u"c"_s, u"d"_s, u"f"_s} << QStringList{u"cc"_s, u"g2"_s} << QStringList{};
        QTest::newRow("replaced in place") << QStringList{} << QStringList{} << QStringList{u"d"_s, u"g"_s};
        QTest::newRow("all of it") << QStringList{u"b"_s} << QStringList{u"e2"_s} << QStringList{u"e"_s};
    }
    void aFolderChangeIsPublishedAsTold()
    {
        QFETCH(QStringList, removed);
        QFETCH(QStringList, created);
        QFETCH(QStringList, replaced);
        QTemporaryDir dir;
        QStringList names{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s};
        for (const QString& name : names)
            TestFiles::write(dir.filePath(name));
        // A state showing the folder once it is listed, or null if that failed.
        const std::unique_ptr<TarrowState> state = listedWindow(dir.path());
        QVERIFY(state);
        VisibleItemsModel model(state.get(), VisibleItemsModel::folderColumns());
        // Checks the model's own consistency after each of its signals and fails the test on a
        // broken one.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(rowNames(model), names);
        const VisibleList before = state->visibleItems();
        // One persistent index per starting row, in the order of names, checked at the end.
        QList<QPersistentModelIndex> rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows.append(model.index(row, 0));
        RowSignals emitted(model);

        for (const QString& name : removed)
            QVERIFY(QFile::remove(dir.filePath(name)));
        for (const QString& name : created)
            TestFiles::write(dir.filePath(name));
        // As an editor saves: a new file moved over the old one.
        for (const QString& name : replaced) {
            TestFiles::write(dir.filePath(name + u".new"_s), "grown content");
            // rename puts the new file over the old one in one step, so the entry is replaced
            // rather than removed and created.
            QCOMPARE(std::rename(qPrintable(dir.filePath(name + u".new"_s)), qPrintable(dir.filePath(name))), 0);
        }
        // The names on disk afterwards, sorted, which is the order the rows must end in.
        QStringList expected = names;
        for (const QString& name : removed)
            expected.removeOne(name);
        expected += created;
        expected.sort();
        // sizeof counts the terminating null, so one is taken off: the new content is 13 bytes.
        const qint64 grown = qint64(sizeof("grown content") - 1);
        // Settled only when every replaced file shows its new size, loading is over and the names
        // match. Folder changes may arrive in several steps, so the check is polled.
        const auto settled = [&] {
            for (const QString& name : replaced) {
                const int row = model.row(dir.filePath(name));
                if (row < 0 || model.item(row).size != grown)
                    return false;
            }
            return !state->loading() && rowNames(model) == expected;
        };
        QTRY_VERIFY(settled());

        QCOMPARE(emitted.resets.count(), 0);
        QVERIFY(emitted.consistent);
        const std::optional<VisibleChange>& change = state->visibleItemsChange();
        // The change the state reports must lead from the earlier list to the current one, and the
        // model must emit one signal for each range it holds.
        QVERIFY(change && change->isBetween(before, state->visibleItems()));
        QCOMPARE(emitted.removals.count(), change->removed().size());
        QCOMPARE(emitted.insertions.count(), change->inserted().size());
        QCOMPARE(emitted.changes.count(), change->changed().size());
        for (qsizetype was = 0; was < names.size(); ++was) {
            const QString& name = names.at(was);
            // Each starting row's index survives unless its file was removed; replaced files keep
            // theirs and still show the same name.
            QCOMPARE(rows.at(was).isValid(), !removed.contains(name));
            if (rows.at(was).isValid())
                QCOMPARE(rows.at(was).data().toString(), name);
        }
    }

    // Sorting anew or showing another place starts the rows afresh.
    void aNewSortOrderOrPlaceResets()
    {
        TarrowState state(Place::home());
        state.setItems(files({u"a"_s, u"b"_s, u"c"_s}));
        VisibleItemsModel model(&state, VisibleItemsModel::folderColumns());
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // With this comparator the names come out descending, as the next check shows.
        state.setSortOrder({SortComparator{SortComparator::Field::name, false}});
        QCOMPARE(resets.count(), 1);
        QCOMPARE(rowNames(model), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
        // Showing another place is a second reset.
        state.setPlace(Place::thisPC());
        QCOMPARE(resets.count(), 2);
    }

    // A list too large to sort on the spot arrives later; the rows follow it once, and a list
    // made for inputs that changed meanwhile is never shown.
    void aLargeListArrivesLaterAndOnlyTheNewest()
    {
        TarrowState state(Place::home());
        VisibleItemsModel model(&state, VisibleItemsModel::folderColumns());
        QStringList many;
        // Ten more than the limit, so the list cannot be computed on the spot and the state
        // reports it pending.
        for (int i = 0; i < VisibleItems::kComputedOnTheSpot + 10; ++i)
            many.append(u"f"_s + QString::number(i));
        const QList<FileItem> items = files(many);
        QList<QStringList> shown;
        // Each finished list is recorded and checked against a fresh computation from the current
        // search and sort order, so a list made for an earlier search would fail here.
        connect(&state, &TarrowState::visibleItemsChanged, this, [&] {
            if (state.visibleItemsPending())
                return;
            shown.append(namesOf(state.visibleItems()));
            const VisibleItems::Recipe now{state.search(), state.sortOrder()};
            QCOMPARE(shown.last(), namesOf(VisibleItems::compute(state.items(), now)));
        });
        state.setItems(items);
        QVERIFY(state.visibleItemsPending());
        // Two searches while the list is still pending; only the list for the last one may appear.
        state.setSearch(u"f1"_s);
        state.setSearch(u"f12"_s);
        QTRY_VERIFY(!state.visibleItemsPending());
        // Exactly one finished list was delivered, none for the items alone or for "f1".
        QCOMPARE(shown.size(), 1);
        QCOMPARE(rowNames(model), shown.last());
        QVERIFY(shown.last().contains(u"f12"_s));
        QVERIFY(!shown.last().contains(u"f13"_s));
    }

    // A reload that adds a file keeps the table where the user scrolled it.
    void theScrollPositionStays()
    {
        TarrowState state(Place::home());
        QStringList many;
        // Numbers 1000 to 1299 all have four digits, so text order and number order agree.
        for (int i = 0; i < 300; ++i)
            many.append(u"f"_s + QString::number(1000 + i));
        state.setItems(files(many));
        DetailsView view(&state);
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // DetailsView is a QTableView, so its scroll bar and model are reached through that base.
        QTableView* table = &view;
        QScrollBar* bar = table->verticalScrollBar();
        // Scrolled halfway, far from both ends, so a jump to either end would show.
        bar->setValue(bar->maximum() / 2);
        const int value = bar->value();
        QVERIFY(value > 0);
        // f9999 sorts after every other name, so the one new row lands at the end and no row above
        // the scroll position moves.
        state.setItems(files(many + QStringList{u"f9999"_s}));
        QCOMPARE(table->model()->rowCount(), 301);
        QCOMPARE(bar->value(), value);
    }
};

PELMORA_WIDGETS_TEST_MAIN(VisibleRowsTest)
#include "tst_visiblerows.moc"
