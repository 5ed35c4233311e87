/*
 * Tests navigation in TarrowState: the back and forward history, going up, breadcrumbs, and how
 * open sends items to the current view, to new windows or to the launcher. initTestCase installs
 * test doubles once for the whole class: a fixed list of mounted volumes, a Hooks::openWindow
 * callback and a launcher. The callback and the launcher record each call into m_windows and
 * m_launches, and init empties both before every test function, so each comparison sees only its
 * own calls. Each _data function builds rows, and its partner test fetches the columns by name.
 */
#include "TestEnvironment.h"
#include "model/Hooks.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "platform/DelayedWork.h"
#include "platform/Volumes.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// Registered as mounted next to "/" in initTestCase, so rows treat it as a volume root: going up
// from it reaches thisPC, and its breadcrumb starts at it rather than at "/".
const QString kVolume = QStringLiteral("/media/pen");

// One recorded launcher call; the defaulted operator== lets QCOMPARE compare whole lists of them.
struct Launch {
    QString path;
    QString application;
    bool operator==(const Launch&) const = default;
};
} // namespace

// Lets QList<Place> be a QTest column type, as breadcrumb_data needs.
Q_DECLARE_METATYPE(QList<Place>)

class NavigationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Volumes::setMountedForTesting(QStringList{QStringLiteral("/"), kVolume});
        // Besides recording the place, this fails the running test if any window is opened with a
        // selection.
        Hooks::openWindow = [this](const Place& place, std::optional<QString> select) {
            m_windows.append(place);
            QVERIFY(!select);
        };
        Workspace::setLauncherForTesting([this](const QString& path, const QString& application) {
            m_launches.append({path, application});
        });
    }

    void init()
    {
        m_windows.clear();
        m_launches.clear();
    }

    // Both history lists keep their nearest entry last: after a→b→c and one goBack, forward is
    // [c]; after a second goBack it is [c, b], so b comes back first. goBack with an empty back
    // list leaves the place at a, and go(d) after goForward empties forward while back becomes [a,
    // b].
    void historyGoesBackAndForth()
    {
        const Place a = Place::folder(QStringLiteral("/a"));
        const Place b = Place::folder(QStringLiteral("/b"));
        const Place c = Place::folder(QStringLiteral("/c"));
        const Place d = Place::folder(QStringLiteral("/d"));
        TarrowState state(a);
        state.go(b);
        state.go(c);
        state.goBack();
        QCOMPARE(state.place(), b);
        QCOMPARE(state.forward(), QList<Place>{c});
        state.goBack();
        QCOMPARE(state.place(), a);
        QCOMPARE(state.forward(), (QList<Place>{c, b}));
        QVERIFY(state.back().isEmpty());
        state.goBack();
        QCOMPARE(state.place(), a);
        state.goForward();
        QCOMPARE(state.place(), b);
        QCOMPARE(state.back(), QList<Place>{a});
        state.go(d);
        QCOMPARE(state.place(), d);
        QVERIFY(state.forward().isEmpty());
        QCOMPARE(state.back(), (QList<Place>{a, b}));
    }

    // Going to the place already shown adds no history entry: back stays [home]. Without a second
    // argument the selection is kept, and with one it is replaced by that single path.
    void goingToTheShownPlaceOnlySelects()
    {
        const Place here = Place::folder(QStringLiteral("/a"));
        TarrowState state(Place::home());
        state.go(here);
        state.setSelection({QStringLiteral("/a/x")});
        state.go(here);
        QCOMPARE(state.selection(), QSet<QString>{QStringLiteral("/a/x")});
        state.go(here, QStringLiteral("/a/y"));
        QCOMPARE(state.selection(), QSet<QString>{QStringLiteral("/a/y")});
        QCOMPARE(state.back(), QList<Place>{Place::home()});
    }

    // go empties the search text, while a search set before goBack is still there after goBack and
    // again after goForward.
    void theFilterIsEmptiedByGoAndKeptByHistory()
    {
        TarrowState state(Place::home());
        state.setSearch(QStringLiteral("foto"));
        state.go(Place::thisPC());
        QCOMPARE(state.search(), QString());
        state.setSearch(QStringLiteral("foto"));
        state.goBack();
        QCOMPARE(state.search(), QStringLiteral("foto"));
        state.goForward();
        QCOMPARE(state.search(), QStringLiteral("foto"));
    }

    // Leaving a place while a rename is open ends it and applies the typed draft, so a.txt becomes
    // b.txt. The rename on disk is checked with QTRY because it may finish after go returns.
    void leavingCommitsAnOpenRename()
    {
        QTemporaryDir dir;
        QVERIFY(QFile(dir.filePath(u"a.txt"_s)).open(QIODevice::WriteOnly));
        QVERIFY(QFile(dir.filePath(u"c.txt"_s)).open(QIODevice::WriteOnly));
        TarrowState state(Place::folder(dir.path()));
        // The folder listing fills in asynchronously; this waits until both files are listed.
        QTRY_COMPARE(state.items().size(), 2);
        const FileItem a = *TarrowState::makeItem(dir.filePath(u"a.txt"_s));
        state.setRenaming(a);
        state.inPlaceRename().setRenameDraft(QStringLiteral("b.txt"));
        state.go(Place::home());
        QVERIFY(!state.renaming());
        QTRY_VERIFY(QFile::exists(dir.filePath(u"b.txt"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u"a.txt"_s)));

        // With nothing typed, the item keeps its name.
        state.goBack();
        QTRY_VERIFY(!state.loading());
        // This rename gets no draft, so leaving must keep c.txt and set no message.
        state.setRenaming(*TarrowState::makeItem(dir.filePath(u"c.txt"_s)));
        state.goForward();
        QVERIFY(!state.renaming());
        QVERIFY(QFile::exists(dir.filePath(u"c.txt"_s)));
        QVERIFY(state.message() == std::nullopt);
    }

    // Columns: start place, expected place after goUp, the selection expected once the new listing
    // arrives, and canGoUp. A folder under home goes to home and selects the folder it left. A
    // volume root goes to thisPC, and so does "/", even though canGoUp is false there. A search
    // goes to its folder, thisPC and gallery go to home, and home stays put.
    void goUp_data()
    {
        QTest::addColumn<Place>("from");
        QTest::addColumn<Place>("to");
        QTest::addColumn<QSet<QString>>("selected");
        QTest::addColumn<bool>("canGoUp");
        const QString documents = Places::home() + QStringLiteral("/Documents");
        QTest::newRow("folder") << Place::folder(documents) << Place::folder(Places::home())
                                << QSet<QString>{documents} << true;
        QTest::newRow("volume root") << Place::folder(kVolume) << Place::thisPC() << QSet<QString>{} << true;
        QTest::newRow("root") << Place::folder(QStringLiteral("/")) << Place::thisPC() << QSet<QString>{} << false;
        QTest::newRow("top-level folder") << Place::folder(QStringLiteral("/srv")) << Place::folder(QStringLiteral("/"))
                                          << QSet<QString>{QStringLiteral("/srv")} << true;
        QTest::newRow("search") << Place::search(QStringLiteral("x"), documents) << Place::folder(documents)
                                << QSet<QString>{} << true;
        QTest::newRow("this computer") << Place::thisPC() << Place::home() << QSet<QString>{} << true;
        QTest::newRow("gallery") << Place::gallery() << Place::home() << QSet<QString>{} << true;
        QTest::newRow("home") << Place::home() << Place::home() << QSet<QString>{} << false;
    }

    void goUp()
    {
        QFETCH(Place, from);
        QFETCH(Place, to);
        QFETCH(QSet<QString>, selected);
        QFETCH(bool, canGoUp);
        TarrowState state(from);
        QCOMPARE(state.canGoUp(), canGoUp);
        state.goUp();
        QCOMPARE(state.place(), to);
        // The selection is written once the listing is in.
        QTRY_COMPARE(state.selection(), selected);
        // History gets an entry only when goUp changed the place, so only the home row keeps back
        // empty.
        QCOMPARE(state.back().isEmpty(), from == to);
    }

    // A folder's crumbs start with thisPC, then the deepest root that holds it, then each folder
    // down to it. That root is home, a mounted volume or "/", so a folder under home skips "/" and
    // home's parents. A search or the gallery is a single crumb of itself.
    void breadcrumb_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QList<Place>>("crumbs");
        const QString& home = Places::home();
        const QString documents = home + QStringLiteral("/Documents");
        QTest::newRow("under home") << Place::folder(documents + QStringLiteral("/2024"))
            << QList<Place>{Place::thisPC(), Place::folder(home), Place::folder(documents),
                            Place::folder(documents + QStringLiteral("/2024"))};
        QTest::newRow("home itself") << Place::folder(home) << QList<Place>{Place::thisPC(), Place::folder(home)};
        QTest::newRow("on a volume") << Place::folder(kVolume + QStringLiteral("/fotos"))
            << QList<Place>{Place::thisPC(), Place::folder(kVolume), Place::folder(kVolume + QStringLiteral("/fotos"))};
        QTest::newRow("elsewhere") << Place::folder(QStringLiteral("/srv/dados"))
            << QList<Place>{Place::thisPC(), Place::folder(QStringLiteral("/")), Place::folder(QStringLiteral("/srv")),
                            Place::folder(QStringLiteral("/srv/dados"))};
        QTest::newRow("root") << Place::folder(QStringLiteral("/"))
            << QList<Place>{Place::thisPC(), Place::folder(QStringLiteral("/"))};
        QTest::newRow("search") << Place::search(QStringLiteral("x"), home)
            << QList<Place>{Place::search(QStringLiteral("x"), home)};
        QTest::newRow("gallery") << Place::gallery() << QList<Place>{Place::gallery()};
    }

    void breadcrumb()
    {
        QFETCH(Place, place);
        QFETCH(QList<Place>, crumbs);
        TarrowState state(place);
        QCOMPARE(state.breadcrumb(), crumbs);
    }

    // Columns: names passed to open, the folder shown afterwards (empty means home stays), the
    // folders expected in new windows and the files expected at the launcher. One folder opens in
    // place. Two or more folders each get a window. Files go to the launcher, and names not in the
    // listing are ignored. The ids travel in a QSet, so the expected order comes from the listing
    // order, not the order given.
    void openRoutesFoldersAndFiles_data()
    {
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("placeAfter");
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QStringList>("launched");
        QTest::newRow("one folder") << QStringList{u"A"_s} << "A" << QStringList{} << QStringList{};
        QTest::newRow("two folders") << QStringList{u"B"_s, u"A"_s} << "" << QStringList{u"A"_s, u"B"_s} << QStringList{};
        QTest::newRow("folder and file") << QStringList{u"A"_s, u"f.txt"_s} << "" << QStringList{u"A"_s} << QStringList{u"f.txt"_s};
        QTest::newRow("files") << QStringList{u"g.txt"_s, u"f.txt"_s} << "" << QStringList{} << QStringList{u"f.txt"_s, u"g.txt"_s};
        QTest::newRow("not listed") << QStringList{u"sumiu"_s} << "" << QStringList{} << QStringList{};
    }

    void openRoutesFoldersAndFiles()
    {
        QFETCH(QStringList, opened);
        QFETCH(QString, placeAfter);
        QFETCH(QStringList, windows);
        QFETCH(QStringList, launched);
        QTemporaryDir dir;
        // Listing order: f.txt, A, g.txt, B.
        FileItem file{dir.filePath(u"f.txt"_s), u"f.txt"_s, false, 1, FileItem::distantPast(), {}};
        FileItem a{dir.filePath(u"A"_s), u"A"_s, true, -1, FileItem::distantPast(), {}};
        FileItem g{dir.filePath(u"g.txt"_s), u"g.txt"_s, false, 1, FileItem::distantPast(), {}};
        FileItem b{dir.filePath(u"B"_s), u"B"_s, true, -1, FileItem::distantPast(), {}};
        TarrowState state(Place::home());
        state.setItems({file, a, g, b});
        // A slow second click on the selected item's name schedules the rename.
        state.setSelection({file.id});
        // The injected clock reads five seconds ahead, so this click on the already selected item
        // counts as slow and a rename becomes pending.
        state.inPlaceRename().setClock([] { return QDateTime::currentDateTime().addSecs(5); });
        state.nameClicked(file, 1);
        QVERIFY(state.inPlaceRename().pendingRename());
        QSet<QString> ids;
        for (const QString& name : opened)
            ids.insert(dir.filePath(name));
        // Opening must cancel the pending rename and stamp lastOpenAt with a time later than
        // distantPast.
        state.open(ids);

        QVERIFY(state.inPlaceRename().pendingRename()->isCancelled());
        QVERIFY(state.inPlaceRename().lastOpenAt() > FileItem::distantPast());
        QCOMPARE(state.place(), placeAfter.isEmpty() ? Place::home() : Place::folder(dir.filePath(placeAfter)));
        QList<Place> expectedWindows;
        for (const QString& name : windows)
            expectedWindows.append(Place::folder(dir.filePath(name)));
        QCOMPARE(m_windows, expectedWindows);
        QList<Launch> expectedLaunches;
        for (const QString& name : launched)
            expectedLaunches.append({dir.filePath(name), QString()});
        QCOMPARE(m_launches, expectedLaunches);
    }

    // The path reaches the launcher unchanged, spaces and '#' included, together with the named
    // application, and the shown place does not change.
    void openWithNamesTheApplication()
    {
        TarrowState state(Place::home());
        state.open(QStringLiteral("/a/b c#1.txt"), QStringLiteral("org.example.Viewer.desktop"));
        QCOMPARE(m_launches, (QList<Launch>{{QStringLiteral("/a/b c#1.txt"), QStringLiteral("org.example.Viewer.desktop")}}));
        QCOMPARE(state.place(), Place::home());
    }

private:
    // Filled by the openWindow double, in call order.
    QList<Place> m_windows;
    // Filled by the launcher double, in call order.
    QList<Launch> m_launches;
};

PELMORA_TEST_MAIN(NavigationTest)
#include "tst_navigation.moc"
