/*
 * Tests deep search on a TarrowState: deepSearch turns the trimmed search text into a search place
 * over the current page's scope, pushes the old place onto the back list, and loads results in the
 * background. Each test builds a temporary tree with TestFiles, creates a state, and waits with
 * waitUntilLoaded before checking items, selection and message. The tests cover blank-only text,
 * matching at any depth that ignores case and accents, the home scope, the 500-item cap, newer
 * runs replacing older ones, and reload.
 */
#include "ListedWindow.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "model/Places.h"
#include "model/TarrowState.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

void waitUntilLoaded(const TarrowState& state)
{
    // Waits up to 15 s; qFatal stops the whole run rather than letting later checks read partial
    // results.
    if (!QTest::qWaitFor([&] { return !state.loading(); }, 15000))
        qFatal("the search never finished");
}

} // namespace

class SearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void returnWithOnlyBlanksDoesNothing()
    {
        QTemporaryDir dir;
        TarrowState state(Place::folder(dir.path()));
        waitUntilLoaded(state);
        state.setSearch(QStringLiteral(" \t "));
        // Text made only of blanks leaves the place and the back list untouched.
        state.deepSearch();
        QCOMPARE(state.place(), Place::folder(dir.path()));
        QVERIFY(state.back().isEmpty());
    }

    void returnSearchesTheFolderAtAnyDepthIgnoringCaseAndAccents()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        // notas.txt lacks rel and must be left out. The hidden .rel-oculto, the accented names and
        // the deeply nested RÉLEVÉ.doc must all match.
        TestFiles::createFiles(root, {{QStringLiteral("Relat\u00F3rio.pdf"), {}},
                                      {QStringLiteral("2024/marco/correla\u00E7\u00E3o.txt"), {}},
                                      {QStringLiteral("a/b/c/R\u00C9LEV\u00C9.doc"), {}},
                                      {u".rel-oculto"_s, {}},
                                      {u"notas.txt"_s, {}}});
        TarrowState state(Place::folder(root));
        waitUntilLoaded(state);
        state.setSearch(QStringLiteral("  rel\t"));
        state.deepSearch();
        // The text is trimmed to rel, the search field is cleared, the folder goes on the back
        // list, and loading has already begun.
        QCOMPARE(state.place(), Place::search(QStringLiteral("rel"), root));
        QCOMPARE(state.search(), QString());
        QCOMPARE(state.back(), QList<Place>({Place::folder(root)}));
        QVERIFY(state.loading());
        waitUntilLoaded(state);
        QCOMPARE(sortedNames(state.items()), QStringList({QStringLiteral(".rel-oculto"), QStringLiteral("Relat\u00F3rio.pdf"),
                                                    QStringLiteral("R\u00C9LEV\u00C9.doc"),
                                                    QStringLiteral("correla\u00E7\u00E3o.txt")}));
        QVERIFY(state.selection().isEmpty());
        QVERIFY(!state.message());

        // A new text on a results page searches the same scope again.
        state.setSearch(QStringLiteral("notas"));
        state.deepSearch();
        QCOMPARE(state.place(), Place::search(QStringLiteral("notas"), root));
    }

    void theHomePageSearchesHome()
    {
        TarrowState state(Place::home());
        state.setSearch(QStringLiteral("xyz"));
        state.deepSearch();
        // On the home page, the scope is the home folder.
        QCOMPARE(state.place(), Place::search(QStringLiteral("xyz"), Places::home()));
        waitUntilLoaded(state);
    }

    void sixHundredMatchesShowFiveHundredDeliveredOnce()
    {
        QTemporaryDir dir;
        for (int folder = 0; folder < 6; ++folder) {
            for (int file = 0; file < 100; ++file)
                TestFiles::touch(dir.path() + QStringLiteral("/f%1/rel-%2.txt").arg(folder).arg(file));
        }
        TarrowState state(Place::search(QStringLiteral("rel"), dir.path()));
        QSignalSpy itemsSet(&state, &TarrowState::itemsChanged);
        waitUntilLoaded(state);
        // Gives any late second delivery time to reach the spy.
        QTest::qWait(50);
        // Results are capped at 500 items.
        QCOMPARE(state.items().size(), 500);
        // Emptied when the run starts (inside the constructor, before the spy), then the
        // results once.
        QCOMPARE(itemsSet.count(), 1);
    }

    void onlyTheNewestSearchOfTheWindowShows()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        for (int folder = 0; folder < 50; ++folder)
            TestFiles::touch(first.path() + QStringLiteral("/f%1/rel.txt").arg(folder));
        TestFiles::touch(second.path() + QStringLiteral("/rel-b.txt"));
        // Fifty nested folders give the first run matches to deliver late.
        TarrowState state(Place::folder(first.path()));
        waitUntilLoaded(state);
        // The same text under another scope: the first run's late result must not show.
        state.go(Place::search(QStringLiteral("rel"), first.path()));
        state.go(Place::search(QStringLiteral("rel"), second.path()));
        waitUntilLoaded(state);
        // Allows a stale run time to deliver, so a leak would show up in items.
        QTest::qWait(200);
        QCOMPARE(sortedNames(state.items()), QStringList({QStringLiteral("rel-b.txt")}));
        // A different text stops the earlier one too.
        state.go(Place::search(QStringLiteral("rel"), first.path()));
        state.go(Place::search(QStringLiteral("b"), second.path()));
        waitUntilLoaded(state);
        QTest::qWait(200);
        QCOMPARE(sortedNames(state.items()), QStringList({QStringLiteral("rel-b.txt")}));
    }

    void reloadingRunsTheSearchAgainWithAnEmptySelection()
    {
        QTemporaryDir dir;
        TestFiles::touch(dir.path() + QStringLiteral("/rel-1.txt"));
        TarrowState state(Place::search(QStringLiteral("rel"), dir.path()));
        waitUntilLoaded(state);
        state.setSelection({dir.path() + QStringLiteral("/rel-1.txt")});
        TestFiles::touch(dir.path() + QStringLiteral("/sub/rel-2.txt"));
        // Reload clears the selection at once; the new run then finds rel-2.txt in the new
        // subfolder and leaves the selection empty.
        state.reload();
        QVERIFY(state.selection().isEmpty());
        waitUntilLoaded(state);
        QCOMPARE(sortedNames(state.items()), QStringList({QStringLiteral("rel-1.txt"), QStringLiteral("rel-2.txt")}));
        QVERIFY(state.selection().isEmpty());
    }
};

PELMORA_TEST_MAIN(SearchTest)
#include "tst_search.moc"
