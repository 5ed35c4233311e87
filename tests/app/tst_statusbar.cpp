/*
 * Tests the folder window's status bar: its count and selection texts in Portuguese and English,
 * how its labels follow a TarrowState's listing, filter and selection, how a large selection's
 * size is summed without an older answer replacing a newer one, and how its view-mode buttons
 * follow and set the state's mode. Each test builds its own TarrowState and StatusBar, mostly over
 * one temporary folder of five entries made once for the run. cleanup clears the preferred
 * language after every test and every data row, so one row's language never reaches the next.
 */
#include <QApplication>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/StatusBar.h"
#include "app/SymbolButton.h"
#include "model/Formatters.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/Queues.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class StatusBarTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Item ids are full paths, so selections are built from names through this, as in
    // followsTheWindow and largeSelections.
    QString path(const QString& name) const { return Paths::child(m_root.path(), name); }

private Q_SLOTS:
    void initTestCase()
    {
        // Five entries, which is where the expected "5 itens" comes from: files of 1200, 800 and
        // 100 bytes, an empty file and a folder, the trailing slash marking the folder. The byte
        // totals below are sums of these sizes, for example 1200 + 800 + 100 = 2100.
        TestFiles::createFiles(m_root.path(), {{u"a.txt"_s, QByteArray(1200, 'a')},
                                            {u"b.txt"_s, QByteArray(800, 'b')},
                                            {u"c.txt"_s, QByteArray(100, 'c')},
                                            {u"empty.txt"_s, {}},
                                            {u"folder/"_s}});
    }

    // Runs after each test function and each data row, so a language set by one row is gone before
    // the next starts.
    void cleanup() { Lang::setPreferredLanguagesForTesting(std::nullopt); }

    // Each row gives the whole expected count and selection strings for a count and a byte total:
    // 1 takes the singular, 0 and 1234 the plural, and 1234 is written with no group separator.
    void texts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<QString>("selectionText");
        // A nonzero total is shown after two spaces; it is built with Formatters::bytes, so these
        // rows hold whatever unit style that formatter uses.
        const QString hundred = u"  "_s + Formatters::bytes(100);
        QTest::newRow("pt 0") << u"pt"_s << 0 << qint64(0) << u"0 itens"_s << u"0 itens selecionados"_s;
        QTest::newRow("pt 1") << u"pt"_s << 1 << qint64(0) << u"1 item"_s << u"1 item selecionado"_s;
        QTest::newRow("pt 1234") << u"pt"_s << 1234 << qint64(0) << u"1234 itens"_s << u"1234 itens selecionados"_s;
        // The total is passed in apart from the count: two items with only 100 bytes still show "2
        // itens", and the size shown is the 100 given.
        QTest::newRow("pt 2, one size unknown") << u"pt"_s << 2 << qint64(100) << u"2 itens"_s
                                                << u"2 itens selecionados"_s + hundred;
        QTest::newRow("en 0") << u"en"_s << 0 << qint64(0) << u"0 items"_s << u"0 items selected"_s;
        QTest::newRow("en 1") << u"en"_s << 1 << qint64(0) << u"1 item"_s << u"1 item selected"_s;
        QTest::newRow("en 1234") << u"en"_s << 1234 << qint64(0) << u"1234 items"_s << u"1234 items selected"_s;
        QTest::newRow("en 2, one size unknown") << u"en"_s << 2 << qint64(100) << u"2 items"_s
                                                << u"2 items selected"_s + hundred;
    }

    void texts()
    {
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(qint64, bytes);
        QFETCH(QString, countText);
        QFETCH(QString, selectionText);
        // The static texts read the language when called, so it is set first; cleanup clears it
        // afterwards.
        Lang::setPreferredLanguagesForTesting(QStringList{language});
        QCOMPARE(StatusBar::countText(count), countText);
        QCOMPARE(StatusBar::selectionText(count, bytes), selectionText);
    }

    // The selection counts only listed items; folders add no size, and nothing is shown for a
    // total of 0 bytes.
    void followsTheWindow_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("selection"); // empty: hidden
        // With nothing selected the selection label is hidden, which the empty expected text
        // stands for.
        QTest::newRow("nothing selected") << QString() << QStringList{} << u"5 itens"_s << QString();
        // The folder adds no size, so the total is the 100 bytes of c.txt alone, while the count
        // still takes in both items.
        QTest::newRow("a folder and a file") << QString() << QStringList{u"folder"_s, u"c.txt"_s} << u"5 itens"_s
                                             << u"2 itens selecionados  "_s + Formatters::bytes(100);
        // 1200 + 800 + 100 = 2100 bytes.
        QTest::newRow("three files") << QString() << QStringList{u"a.txt"_s, u"b.txt"_s, u"c.txt"_s} << u"5 itens"_s
                                     << u"3 itens selecionados  "_s + Formatters::bytes(2100);
        // A folder alone sums to 0 bytes, so only its count shows, with no size after it.
        QTest::newRow("only a folder") << QString() << QStringList{u"folder"_s} << u"5 itens"_s << u"1 item selecionado"_s;
        // An empty file also sums to 0, so it shows the same as the folder.
        QTest::newRow("zero bytes") << QString() << QStringList{u"empty.txt"_s} << u"5 itens"_s << u"1 item selecionado"_s;
        // The filter leaves the four txt files in the count, yet the selected folder is still
        // counted: an item hidden by the search is still listed, unlike one the folder never had.
        QTest::newRow("filtered") << u"txt"_s << QStringList{u"folder"_s} << u"4 itens"_s << u"1 item selecionado"_s;
        // gone.txt is not among the listed items, so the selection counts nothing and its label
        // hides.
        QTest::newRow("unlisted selection") << QString() << QStringList{u"gone.txt"_s} << u"5 itens"_s << QString();
    }

    void followsTheWindow()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, selected);
        QFETCH(QString, count);
        QFETCH(QString, selection);
        Lang::setPreferredLanguagesForTesting(QStringList{u"pt-BR"_s});
        // The state is made first and the bar is given its address; both live only for this row.
        TarrowState state(Place::folder(m_root.path()));
        StatusBar bar(&state);
        // Waits for the listing to end, so the selection set next is matched against the folder's
        // items.
        QTRY_VERIFY(!state.loading());
        QSet<QString> ids;
        for (const QString& name : selected)
            ids.insert(path(name));
        state.setSelection(ids);
        state.setSearch(filter);
        // QTRY because the labels may change after the state's calls have returned, not during
        // them.
        QTRY_COMPARE(bar.countLabel()->text(), count);
        QVERIFY(!bar.countLabel()->isHidden());
        // The label is hidden exactly when the row expects no selection text.
        QTRY_COMPARE(bar.selectionLabel()->isHidden(), selection.isEmpty());
        if (!selection.isEmpty())
            QCOMPARE(bar.selectionLabel()->text(), selection);
    }

    // Thousands of selected items are summed off the window's thread; an answer for a
    // selection that has since changed never overwrites the newer one.
    void largeSelections()
    {
        Lang::setPreferredLanguagesForTesting(QStringList{u"pt-BR"_s});
        // 6000 items of 2 bytes each, so the whole selection sums to 12000 bytes.
        QList<FileItem> items;
        for (int i = 0; i < 6000; ++i) {
            FileItem item;
            item.name = u"f%1"_s.arg(i);
            item.id = path(item.name);
            item.size = 2;
            items.append(item);
        }
        // The place names a folder that does not exist; its listing is left to end before setItems
        // supplies the only items the state holds.
        TarrowState state(Place::folder(path(u"not there"_s)));
        StatusBar bar(&state);
        QTRY_VERIFY(!state.loading());
        state.setItems(items);
        state.selectAll();
        // The expected text comes from StatusBar::selectionText itself, so only the counting is
        // checked here, not the wording.
        QTRY_COMPARE(bar.selectionLabel()->text(), StatusBar::selectionText(6000, 12000));
        QVERIFY(!bar.selectionLabel()->isHidden());

        // Three selections in a row, each followed by one pass of the event loop, so sums for the
        // earlier ones may still be running on the computing queue.
        state.setSelection({});
        QCoreApplication::processEvents();
        state.selectAll();
        QCoreApplication::processEvents();
        state.setSelection({items.first().id});
        QCoreApplication::processEvents();
        // Lets every pending sum finish; the next pass delivers their answers. The label must end
        // with the last selection, 1 item of 2 bytes, not the 6000 items selected just before it.
        Queues::computing().waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(bar.selectionLabel()->text(), StatusBar::selectionText(1, 2));
    }

    void pagesShowOnlyTheModeButtons()
    {
        // Home is a page, not a folder listing: right after construction it hides both labels and
        // shows only the two mode buttons.
        TarrowState state(Place::home());
        StatusBar bar(&state);
        QVERIFY(bar.countLabel()->isHidden());
        QVERIFY(bar.selectionLabel()->isHidden());
        QVERIFY(!bar.detailsButton()->isHidden());
        QVERIFY(!bar.largeIconsButton()->isHidden());
    }

    void modeButtons()
    {
        TarrowState state(Place::folder(m_root.path()));
        StatusBar bar(&state);
        // In list mode neither button is on, since neither stands for that mode.
        state.setViewMode(ViewMode::list);
        QTRY_VERIFY(!bar.detailsButton()->isOn() && !bar.largeIconsButton()->isOn());
        QTest::mouseClick(bar.largeIconsButton(), Qt::LeftButton);
        // The click changes the state's mode before it returns; the button's own on state follows
        // later, hence QTRY on it.
        QCOMPARE(state.viewMode(), ViewMode(ViewMode::largeIcons));
        QTRY_VERIFY(bar.largeIconsButton()->isOn());
        QVERIFY(!bar.detailsButton()->isOn());
        // A mode button's tooltip is the title of the mode it stands for.
        QCOMPARE(bar.detailsButton()->toolTip(), ViewMode(ViewMode::details).title());
        state.setViewMode(ViewMode::details);
    }
};

PELMORA_WIDGETS_TEST_MAIN(StatusBarTest)
#include "tst_statusbar.moc"
