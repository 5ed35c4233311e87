/*
 * Table-driven tests of three pure helpers. SelectionClick::apply turns a click and its command
 * and shift modifiers into a new selection over a listing, and it moves the anchor it is given by
 * reference. ListView::rows gives how many rows a height holds. IconsView::columns gives the
 * column count and column width for an icon size. The listing is always the nine paths from
 * nine(); expected selections are built with items() for chosen numbers and run() for inclusive
 * ranges.
 */
#include <QApplication>

#include "TestEnvironment.h"
#include "content/IconsView.h"
#include "content/ListView.h"
#include "content/SelectionClick.h"

using namespace Qt::StringLiterals;

using Anchor = std::optional<QString>;

namespace {
// Nine paths "/f/1" to "/f/9" in this order, which is the order a shift range spans.
QList<QString> nine()
{
    QList<QString> paths;
    for (int i = 1; i <= 9; ++i)
        paths.append(QStringLiteral("/f/%1").arg(i));
    return paths;
}

QSet<QString> items(std::initializer_list<int> numbers)
{
    QSet<QString> set;
    for (int n : numbers)
        set.insert(QStringLiteral("/f/%1").arg(n));
    return set;
}

// Inclusive at both ends: run(3, 7) holds 3, 4, 5, 6 and 7.
QSet<QString> run(int from, int to)
{
    QSet<QString> set;
    for (int n = from; n <= to; ++n)
        set.insert(QStringLiteral("/f/%1").arg(n));
    return set;
}
} // namespace

class TestSelectionClick : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clickRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QSet<QString>>("current");
        QTest::addColumn<Anchor>("anchor");
        QTest::addColumn<bool>("command");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QSet<QString>>("expected");

        const Anchor none;
        // A plain click replaces everything. Shift spans the listing between anchor and click in
        // either direction and drops what lies outside it, so {1, 9} with anchor 5 and a click on
        // 6 gives {5, 6}. With no anchor, an anchor not in the listing or a clicked url not in it,
        // shift selects the clicked url alone. Command toggles the url, and command with shift
        // still only toggles, with no range.
        QTest::newRow("plain click selects one") << "/f/4" << items({1, 2}) << Anchor(u"/f/1"_s) << false << false << items({4});
        QTest::newRow("shift runs from the anchor") << "/f/7" << items({3}) << Anchor(u"/f/3"_s) << false << true << run(3, 7);
        QTest::newRow("shift runs backwards") << "/f/1" << run(3, 7) << Anchor(u"/f/7"_s) << false << true << run(1, 7);
        QTest::newRow("shift replaces what lies outside") << "/f/6" << items({1, 9}) << Anchor(u"/f/5"_s) << false << true << run(5, 6);
        QTest::newRow("shift without anchor") << "/f/5" << items({1}) << none << false << true << items({5});
        QTest::newRow("shift, anchor no longer listed") << "/f/5" << items({1}) << Anchor(u"/gone"_s) << false << true << items({5});
        QTest::newRow("shift on an unlisted url") << "/elsewhere" << items({1}) << Anchor(u"/f/2"_s) << false << true << QSet<QString>{u"/elsewhere"_s};
        QTest::newRow("command adds") << "/f/5" << items({1, 2}) << Anchor(u"/f/2"_s) << true << false << items({1, 2, 5});
        QTest::newRow("command removes") << "/f/2" << items({1, 2}) << Anchor(u"/f/2"_s) << true << false << items({1});
        QTest::newRow("command-shift toggles, keeps the rest") << "/f/8" << items({1, 2}) << Anchor(u"/f/1"_s) << true << true << items({1, 2, 8});
    }

    void clickRule()
    {
        QFETCH(QString, url);
        QFETCH(QSet<QString>, current);
        QFETCH(Anchor, anchor);
        QFETCH(bool, command);
        QFETCH(bool, shift);
        QFETCH(QSet<QString>, expected);
        QCOMPARE(SelectionClick::apply(url, nine(), current, anchor, command, shift), expected);
        // Whatever the modifiers, apply leaves the anchor on the clicked url.
        QCOMPARE(anchor, Anchor(url));
    }

    // The anchor moves with every click, also one that removed its item.
    void anchorFollowsEveryClick()
    {
        Anchor anchor;
        QSet<QString> selection = SelectionClick::apply(u"/f/3"_s, nine(), {}, anchor, false, false);
        selection = SelectionClick::apply(u"/f/7"_s, nine(), selection, anchor, false, true);
        QCOMPARE(selection, run(3, 7));
        selection = SelectionClick::apply(u"/f/5"_s, nine(), selection, anchor, true, false);
        QCOMPARE(selection, items({3, 4, 6, 7}));
        // The command click on 5 removed 5 yet made it the anchor, so this shift click runs from 5
        // to 8 and drops 3 and 4.
        selection = SelectionClick::apply(u"/f/8"_s, nine(), selection, anchor, false, true);
        QCOMPARE(selection, run(5, 8));
    }

    void listRows_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rows");
        QTest::newRow("600") << 600 << 22;
        QTest::newRow("590, where merely fitting would give 22") << 590 << 21;
        QTest::newRow("30") << 30 << 1;
        QTest::newRow("71") << 71 << 1;
        QTest::newRow("72") << 72 << 2;
        // The row count never falls below one, even for no height at all; 71 and 72 mark where a
        // second row of height 24 first counts.
        QTest::newRow("nothing") << 0 << 1;
    }

    void listRows()
    {
        QFETCH(int, height);
        QFETCH(int, rows);
        QCOMPARE(ListView::rows(height, 24), rows);
    }

    void iconColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("columnWidth");
        // 28 of padding; columns of at least size + 56, 6 apart.
        QTest::newRow("one narrow column") << 100 << 72 << 1 << 128;
        QTest::newRow("exactly two") << 28 + 128 + 6 + 128 << 72 << 2 << 128;
        // The 100 beyond two minimal columns is split between them: 128 + 50 = 178.
        QTest::newRow("two sharing the rest") << 28 + 128 + 6 + 128 + 100 << 72 << 2 << 178;
        // With icons of 48 each column needs at least 104, and 972 of 1000 remain after padding.
        // Eight columns take 8 × 104 + 7 × 6 = 874 and a ninth would not fit. The 98 left over are
        // shared as 12 each, giving 116.
        QTest::newRow("medium icons") << 1000 << 48 << 8 << 116;
    }

    void iconColumns()
    {
        QFETCH(int, width);
        QFETCH(int, size);
        QFETCH(int, columns);
        QFETCH(int, columnWidth);
        QCOMPARE(IconsView::columns(width, size), std::make_pair(columns, columnWidth));
    }
};

PELMORA_WIDGETS_TEST_MAIN(TestSelectionClick)
#include "tst_selectionclick.moc"
