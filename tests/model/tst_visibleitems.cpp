#include "TestEnvironment.h"
#include "model/VisibleChange.h"
#include "model/VisibleItems.h"
#include "platform/Text.h"

#include <QCollator>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Many equal keys under every comparator (case, accents, numbers, sizes, dates and kinds repeat),
// so that any run sorted or merged out of order shows.
QList<FileItem> manyItems(int count)
{
    const QStringList stems{u"foto"_s, u"Foto"_s, u"FOTO"_s, u"relatório"_s, u"Relatorio"_s, u"notas"_s};
    const QStringList kinds{u"Imagem JPEG"_s, u"Documento PDF"_s, u"Texto simples"_s};
    QList<FileItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        FileItem item;
        item.name = stems.at(i % stems.size()) + u' ' + QString::number(i % 97);
        item.id = u"/pasta/"_s + item.name + u'-' + QString::number(i);
        item.isFolder = i % 11 == 0;
        item.size = item.isFolder ? -1 : (i % 5) * 1000;
        item.modified = QDateTime::fromMSecsSinceEpoch(qint64(i % 13) * 86'400'000, Qt::UTC);
        item.kind = item.isFolder ? u"Pasta de arquivos"_s : kinds.at(i % kinds.size());
        items.append(item);
    }
    return items;
}

// The plain definition: one stable sort with the collator compared text by text, folders first.
QList<FileItem> oneThreadSort(const QList<FileItem>& items, const QString& filter, const SortOrder& order)
{
    QList<FileItem> kept;
    for (const FileItem& item : items) {
        if (filter.isEmpty() || Text::nfc(item.name).contains(Text::nfc(filter), Qt::CaseInsensitive))
            kept.append(item);
    }
    const QCollator collator = Text::standardCollator();
    std::stable_sort(kept.begin(), kept.end(), [&](const FileItem& left, const FileItem& right) {
        for (const SortComparator& comparator : order) {
            int result = 0;
            switch (comparator.field) {
            case SortComparator::Field::name:
            case SortComparator::Field::kind: {
                const bool byName = comparator.field == SortComparator::Field::name;
                const QString& a = byName ? left.name : left.kind;
                const QString& b = byName ? right.name : right.kind;
                result = comparator.comparison == SortComparator::Comparison::plain ? QString::compare(a, b)
                                                                                    : collator.compare(a, b);
                break;
            }
            case SortComparator::Field::modified:
                result = left.modified < right.modified ? -1 : (right.modified < left.modified ? 1 : 0);
                break;
            case SortComparator::Field::size:
                result = left.size < right.size ? -1 : (right.size < left.size ? 1 : 0);
                break;
            }
            if (result != 0)
                return comparator.ascending ? result < 0 : result > 0;
        }
        return false;
    });
    std::stable_partition(kept.begin(), kept.end(), [](const FileItem& item) { return item.isFolder; });
    return kept;
}

FileItem item(const QString& name, bool isFolder, qint64 size, int day)
{
    return FileItem{u"/pasta/"_s + name, name, isFolder, isFolder ? -1 : size,
                    QDateTime(QDate(2024, 1, 1).addDays(day), QTime(12, 0)), isFolder ? u"Pasta"_s : u"Texto"_s};
}

// Names that tie under the localized order ("a" and "A"), sort by number ("f2" before "f10"),
// folders among files, equal sizes and dates.
QList<FileItem> listed()
{
    return {item(u"f10"_s, false, 5, 1), item(u"A"_s, false, 5, 2), item(u"pasta"_s, true, 0, 3),
            item(u"f2"_s, false, 7, 1), item(u"a"_s, false, 1, 2), item(u"b"_s, true, 0, 1),
            item(u"Ω"_s, false, 7, 4), item(u"ab"_s, false, 3, 3)};
}

// Ranges as "first-last" texts, for tables that read as the rows they name.
QString rangesText(const QList<VisibleChange::Rows>& ranges)
{
    QStringList texts;
    for (const VisibleChange::Rows& rows : ranges)
        texts.append(u"%1-%2"_s.arg(rows.first).arg(rows.last));
    return texts.join(u' ');
}

// The items a listing of `before` becomes when the entries `gone` went and `come` were read:
// an entry read again in its place, a new one after them all, as a fresh listing keeps them;
// with the indexes a patch takes.
struct Relisted {
    QList<FileItem> items;
    std::vector<qsizetype> removed;
    std::vector<qsizetype> replaced;
    qsizetype added = 0;
};
Relisted relisted(const QList<FileItem>& before, const QSet<QString>& gone, const QList<FileItem>& come)
{
    Relisted result;
    QList<FileItem> added = come;
    for (qsizetype index = 0; index < before.size(); ++index) {
        const FileItem& listedItem = before.at(index);
        if (!gone.contains(listedItem.id)) {
            result.items.append(listedItem);
            continue;
        }
        const auto again =
            std::find_if(added.begin(), added.end(), [&](const FileItem& i) { return i.id == listedItem.id; });
        if (again == added.end()) {
            result.removed.push_back(index);
            continue;
        }
        result.replaced.push_back(index);
        result.items.append(*again);
        added.erase(again);
    }
    result.items.append(added);
    result.added = added.size();
    return result;
}

bool inRanges(const QList<VisibleChange::Rows>& ranges, qsizetype row)
{
    return std::any_of(ranges.cbegin(), ranges.cend(),
                       [row](const VisibleChange::Rows& rows) { return rows.first <= row && row <= rows.last; });
}
} // namespace

class VisibleItemsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A large list is filtered, keyed, sorted and copied in runs on several threads; it must be
    // the very list one stable sort makes, ties in listing order, for runs of equal and of
    // unequal lengths.
    void aLargeListEqualsOneStableSort_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<SortOrder>("order");
        using Field = SortComparator::Field;
        const SortOrder byName{SortComparator{}};
        const SortOrder byNameDescending{SortComparator{Field::name, false}};
        const SortOrder bySizeThenName{SortComparator{Field::size, true}, SortComparator{}};
        const SortOrder byKindThenNewest{SortComparator{Field::kind, true}, SortComparator{Field::modified, false}};
        const SortOrder byPlainName{
            SortComparator{Field::name, true, SortComparator::Comparison::plain}};
        // Four runs of equal length, and three of which the last is shorter.
        QTest::newRow("by name") << 33'000 << QString() << byName;
        QTest::newRow("by name, descending") << 33'000 << QString() << byNameDescending;
        QTest::newRow("by size, then name") << 33'000 << QString() << bySizeThenName;
        QTest::newRow("by kind, then newest") << 33'000 << QString() << byKindThenNewest;
        QTest::newRow("by name in plain order") << 33'000 << QString() << byPlainName;
        QTest::newRow("listing order") << 33'000 << QString() << SortOrder{};
        QTest::newRow("filtered") << 33'000 << u"FOTO 1"_s << bySizeThenName;
        QTest::newRow("uneven runs, by name") << 24'581 << QString() << byName;
    }

    void aLargeListEqualsOneStableSort()
    {
        QFETCH(int, count);
        QFETCH(QString, filter);
        QFETCH(SortOrder, order);
        const QList<FileItem> items = manyItems(count);
        const VisibleList visible = VisibleItems::compute(items, {filter, order});
        const QList<FileItem> expected = oneThreadSort(items, filter, order);
        QCOMPARE(visible.size(), expected.size());
        for (qsizetype i = 0; i < visible.size(); ++i) {
            if (visible.at(i).id != expected.at(i).id)
                QFAIL(qPrintable(u"row %1: %2 instead of %3"_s.arg(i).arg(visible.at(i).id, expected.at(i).id)));
        }
        // Items already in order are shown as they are, without a table of indexes.
        if (filter.isEmpty()) {
            const QList<FileItem> sorted(visible.begin(), visible.end());
            QVERIFY(VisibleItems::compute(sorted, {filter, order}).isSharedWith(VisibleList(sorted)));
        }
    }

    // Placing a few changed entries into a list gives what sorting the changed items afresh
    // gives, for every order, a filter, ties and folders.
    void patchingEqualsSortingAfresh_data()
    {
        QTest::addColumn<SortOrder>("order");
        QTest::addColumn<QString>("filter");
        using Field = SortComparator::Field;
        QTest::newRow("name") << SortOrder{SortComparator{}} << QString();
        QTest::newRow("name descending") << SortOrder{SortComparator{Field::name, false}} << QString();
        QTest::newRow("size, then name") << SortOrder{SortComparator{Field::size}, SortComparator{}} << QString();
        QTest::newRow("date descending") << SortOrder{SortComparator{Field::modified, false}} << QString();
        QTest::newRow("kind") << SortOrder{SortComparator{Field::kind}} << QString();
        QTest::newRow("plain names") << SortOrder{SortComparator{Field::name, true, SortComparator::Comparison::plain}} << QString();
        QTest::newRow("filtered") << SortOrder{SortComparator{}} << u"A"_s;
    }
    void patchingEqualsSortingAfresh()
    {
        QFETCH(SortOrder, order);
        QFETCH(QString, filter);
        const VisibleItems::Recipe recipe{filter, order};
        const QList<FileItem> before = listed();
        const VisibleList visible = VisibleItems::compute(before, recipe);
        // "f2" grew, "b" went away, a folder and files came: one ties with "a", one goes first,
        // and two between the same neighbours, listed against their order. "f2", read again,
        // keeps its place among the items it ties with.
        const QSet<QString> gone{u"/pasta/f2"_s, u"/pasta/b"_s, u"/pasta/c"_s, u"/pasta/zz"_s,
                                 u"/pasta/zzz"_s, u"/pasta/á"_s, u"/pasta/0"_s};
        const QList<FileItem> come{item(u"f2"_s, false, 9, 5), item(u"c"_s, true, 0, 2), item(u"zzz"_s, false, 5, 3),
                                   item(u"zz"_s, false, 5, 2), item(u"á"_s, false, 1, 2), item(u"0"_s, false, 0, 0)};
        const Relisted after = relisted(before, gone, come);
        QVERIFY(VisibleItems::patch(visible, after.items, after.removed, after.replaced, after.added, recipe).list
                == VisibleItems::compute(after.items, recipe));
    }

    // Entries read again where they tie with others (a touch, a chmod, an append that keeps
    // the sort key) keep their rows, as a fresh listing sorts them; one whose key moved goes
    // where it now belongs, among its new equals in listing order.
    void entriesReadAgainKeepTheirPlaceAmongEquals_data()
    {
        QTest::addColumn<SortOrder>("order");
        QTest::addColumn<QStringList>("readAgain");
        QTest::addColumn<int>("grownTo");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("moved");
        using Field = SortComparator::Field;
        const SortOrder byKind{SortComparator{Field::kind}};
        const SortOrder bySize{SortComparator{Field::size}};
        // Eight files of one kind and size 1, then "x" of size 5, all listed "h" to "a".
        QTest::newRow("first of eight touched, by kind") << byKind << QStringList{u"h"_s} << 1 << u"0-0"_s << QString();
        QTest::newRow("two touched, by kind") << byKind << QStringList{u"g"_s, u"b"_s} << 1 << u"1-1 6-6"_s << QString();
        QTest::newRow("neighbours touched, by size") << bySize << QStringList{u"f"_s, u"e"_s} << 1 << u"2-3"_s << QString();
        QTest::newRow("the largest grown") << bySize << QStringList{u"x"_s} << 9 << u"8-8"_s << QString();
        QTest::newRow("the first grown past its equals") << bySize << QStringList{u"h"_s} << 2 << QString() << u"h"_s;
        QTest::newRow("grown past its equals") << bySize << QStringList{u"e"_s} << 3 << QString() << u"e"_s;
        QTest::newRow("grown to tie with the last") << bySize << QStringList{u"c"_s} << 5 << QString() << u"c"_s;
        QTest::newRow("two grown, crossing") << bySize << QStringList{u"a"_s, u"h"_s} << 7 << QString() << u"a h"_s;
    }
    void entriesReadAgainKeepTheirPlaceAmongEquals()
    {
        QFETCH(SortOrder, order);
        QFETCH(QStringList, readAgain);
        QFETCH(int, grownTo);
        QList<FileItem> before;
        for (const QString& name : {u"h"_s, u"g"_s, u"f"_s, u"e"_s, u"d"_s, u"c"_s, u"b"_s, u"a"_s})
            before.append(FileItem{u"/pasta/"_s + name, name, false, 1, QDateTime(QDate(2024, 1, 1), QTime(12, 0)), u"Texto"_s});
        before.append(FileItem{u"/pasta/x"_s, u"x"_s, false, 5, QDateTime(QDate(2024, 1, 1), QTime(12, 0)), u"Texto"_s});
        QSet<QString> gone;
        QList<FileItem> come;
        for (const QString& name : readAgain) {
            gone.insert(u"/pasta/"_s + name);
            FileItem again{u"/pasta/"_s + name, name, false, grownTo, QDateTime(QDate(2024, 2, 1), QTime(12, 0)), u"Texto"_s};
            come.append(again);
        }
        const VisibleItems::Recipe recipe{QString(), order};
        const VisibleList visible = VisibleItems::compute(before, recipe);
        const Relisted after = relisted(before, gone, come);
        QCOMPARE(after.added, 0);
        const VisibleItems::Computed patched =
            VisibleItems::patch(visible, after.items, after.removed, after.replaced, after.added, recipe);
        QCOMPARE(patched.list, VisibleItems::compute(after.items, recipe));
        QVERIFY(patched.change && patched.change->isBetween(visible, patched.list));
        QTEST(rangesText(patched.change->changed()), "changed");
        QStringList moved;
        for (const VisibleChange::Rows& rows : patched.change->inserted()) {
            for (qsizetype row = rows.first; row <= rows.last; ++row)
                moved.append(patched.list.at(row).name);
        }
        moved.sort();
        QTEST(moved.join(u' '), "moved");
    }

    // A patch tells the rows it removed (old rows) and inserted (new rows), sorted and apart;
    // an entry read again where it was keeps its row with its new values. The rows neither
    // removed nor inserted are the same items in both lists, in the same order.
    void aPatchTellsItsRows_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("come");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("changed");
        const QStringList letters{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s};
        QTest::newRow("first removed") << letters << QStringList{u"a"_s} << QStringList{} << QString() << u"0-0"_s << QString() << QString();
        QTest::newRow("last removed") << letters << QStringList{u"h"_s} << QStringList{} << QString() << u"7-7"_s << QString() << QString();
        QTest::newRow("middle removed") << letters << QStringList{u"c"_s, u"d"_s} << QStringList{} << QString() << u"2-3"_s << QString() << QString();
        QTest::newRow("separate ranges") << letters << QStringList{u"b"_s, u"e"_s, u"f"_s, u"h"_s} << QStringList{} << QString()
                                         << u"1-1 4-5 7-7"_s << QString() << QString();
        QTest::newRow("inserted among") << letters << QStringList{} << QStringList{u"ee"_s, u"0"_s, u"cc"_s} << QString()
                                        << QString() << u"0-0 4-4 7-7"_s << QString();
        QTest::newRow("removed and inserted") << letters << QStringList{u"c"_s, u"g"_s} << QStringList{u"cc"_s, u"z"_s, u"ca"_s}
                                              << QString() << u"2-2 6-6"_s << u"2-3 8-8"_s << QString();
        QTest::newRow("read again in place") << letters << QStringList{u"d"_s, u"e"_s} << QStringList{u"e+"_s, u"d+"_s}
                                             << QString() << QString() << QString() << u"3-4"_s;
        QTest::newRow("read again, unchanged") << letters << QStringList{u"d"_s} << QStringList{u"d"_s} << QString()
                                               << QString() << QString() << QString();
        QTest::newRow("read again beside new") << letters << QStringList{u"c"_s, u"d"_s} << QStringList{u"cc"_s, u"d+"_s, u"c"_s}
                                               << QString() << QString() << u"3-3"_s << u"4-4"_s;
        QTest::newRow("a filter hides some") << QStringList{u"ab"_s, u"b"_s, u"cb"_s, u"d"_s} << QStringList{u"b"_s, u"d"_s}
                                             << QStringList{u"bb"_s, u"x"_s, u"db"_s} << u"b"_s << u"1-1"_s << u"1-1 3-3"_s << QString();
        QTest::newRow("all removed") << letters.mid(0, 2) << letters.mid(0, 2) << QStringList{} << QString() << u"0-1"_s << QString() << QString();
    }
    void aPatchTellsItsRows()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, come);
        QFETCH(QString, filter);
        // A name ending in "+" comes back grown.
        const auto fileOf = [](QString name) {
            const bool grown = name.endsWith(u'+');
            name.remove(u'+');
            return item(name, false, grown ? 9 : 1, 1);
        };
        QList<FileItem> listedBefore;
        for (const QString& name : before)
            listedBefore.append(fileOf(name));
        QSet<QString> goneIds;
        for (const QString& name : gone)
            goneIds.insert(fileOf(name).id);
        QList<FileItem> comeItems;
        for (const QString& name : come)
            comeItems.append(fileOf(name));
        const Relisted relist = relisted(listedBefore, goneIds, comeItems);
        const QList<FileItem>& after = relist.items;
        const VisibleItems::Recipe recipe{filter, SortOrder{SortComparator{}}};
        const VisibleList visible = VisibleItems::compute(listedBefore, recipe);

        const VisibleItems::Computed patched =
            VisibleItems::patch(visible, after, relist.removed, relist.replaced, relist.added, recipe);
        QVERIFY(patched.list == VisibleItems::compute(after, recipe));
        QVERIFY(patched.change && patched.change->isBetween(visible, patched.list));
        const VisibleChange& change = *patched.change;
        QTEST(rangesText(change.removed()), "removed");
        QTEST(rangesText(change.inserted()), "inserted");
        QTEST(rangesText(change.changed()), "changed");
        QList<FileItem> keptBefore;
        for (qsizetype row = 0; row < visible.size(); ++row) {
            if (!inRanges(change.removed(), row))
                keptBefore.append(visible.at(row));
        }
        qsizetype kept = 0;
        for (qsizetype row = 0; row < patched.list.size(); ++row) {
            if (inRanges(change.inserted(), row))
                continue;
            QVERIFY(kept < keptBefore.size());
            const FileItem& was = keptBefore.at(kept++);
            QCOMPARE(patched.list.at(row).id, was.id);
            QCOMPARE(patched.list.at(row) != was, inRanges(change.changed(), row));
        }
        QCOMPARE(kept, keptBefore.size());
    }
};

PELMORA_TEST_MAIN(VisibleItemsTest)
#include "tst_visibleitems.moc"
