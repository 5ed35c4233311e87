#include "ListedWindow.h"
#include "TestEnvironment.h"
#include "model/ItemLists.h"

#include <QGuiApplication>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
QList<FileItem> numbered(int count, const QString& stem)
{
    QList<FileItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = stem + QString::number(i);
        items.append(FileItem{u"/pasta/"_s + name, name, false, i, FileItem::distantPast(), u"Texto"_s});
    }
    return items;
}

} // namespace

class ItemListsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A splice is the list made item by item, also when the copies are spread over threads and
    // the changes fall on the first, the last and the items where one thread's part ends.
    void aSpliceEqualsTheListMadeItemByItem_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qsizetype>>("removed");
        QTest::addColumn<QList<qsizetype>>("insertedAt");
        QTest::newRow("empty") << 0 << QList<qsizetype>{} << QList<qsizetype>{};
        QTest::newRow("only inserted") << 0 << QList<qsizetype>{} << QList<qsizetype>{0, 0};
        QTest::newRow("all removed") << 3 << QList<qsizetype>{0, 1, 2} << QList<qsizetype>{};
        QTest::newRow("small") << 5 << QList<qsizetype>{0, 2} << QList<qsizetype>{0, 2, 2, 5};
        QTest::newRow("large") << 40'000 << QList<qsizetype>{0, 9'999, 10'000, 39'999}
                               << QList<qsizetype>{0, 10'000, 10'000, 20'001, 40'000};
    }
    void aSpliceEqualsTheListMadeItemByItem()
    {
        QFETCH(int, count);
        QFETCH(QList<qsizetype>, removed);
        QFETCH(QList<qsizetype>, insertedAt);
        const QList<FileItem> items = numbered(count, u"f"_s);
        const QList<FileItem> added = numbered(int(insertedAt.size()), u"novo "_s);
        std::vector<std::pair<qsizetype, FileItem>> inserted;
        for (qsizetype i = 0; i < insertedAt.size(); ++i)
            inserted.emplace_back(insertedAt.at(i), added.at(i));

        QList<FileItem> expected;
        for (qsizetype index = 0; index <= items.size(); ++index) {
            for (const auto& [at, item] : inserted) {
                if (at == index)
                    expected.append(item);
            }
            if (index < items.size() && !removed.contains(index))
                expected.append(items.at(index));
        }
        const QList<FileItem> made =
            ItemLists::spliced(items, std::vector<qsizetype>(removed.cbegin(), removed.cend()), inserted);
        QCOMPARE(namesOf(made), namesOf(expected));
        QCOMPARE(made, expected);
    }

    // The items of some ids are found whether a few ids are compared one by one or many looked
    // up by hash, ids of equal length included, and ids not listed are left out.
    void theIndexesOfIdsAreFound_data()
    {
        QTest::addColumn<int>("wanted");
        QTest::newRow("a few") << 3;
        QTest::newRow("many") << 200;
    }
    void theIndexesOfIdsAreFound()
    {
        QFETCH(int, wanted);
        const QList<FileItem> items = numbered(1'000, u"f"_s);
        QSet<QString> ids{u"/pasta/f99x"_s, u"/pasta/g1"_s};
        std::vector<qsizetype> expected;
        for (int i = 0; i < wanted; ++i) {
            const qsizetype index = qsizetype(i) * 997 % items.size();
            ids.insert(items.at(index).id);
            expected.push_back(index);
        }
        std::sort(expected.begin(), expected.end());
        QCOMPARE(ItemLists::indexesOf(items, ids), expected);
    }
};

PELMORA_TEST_MAIN(ItemListsTest)
#include "tst_itemlists.moc"
