/*
 * Tests the window's top bar: the history and up buttons, the search box, the address bar's
 * breadcrumbs with their folding into a "…" menu and their cutting at the least window width,
 * editing the address, and where a typed path leads. Each test builds a TarrowState and a TopBar
 * on it through window(), shown at 900 by 46, so the bar's buttons show the state and clicks on
 * them change it. initTestCase makes a nested folder tree and a file in a temporary folder plus a
 * Documents folder under home, reports only the root as mounted and sets Brazilian Portuguese,
 * which tests that switch languages set back themselves. cleanup drops any launcher a test
 * installed.
 */
#include <QApplication>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/AddressBar.h"
#include "app/CrumbButton.h"
#include "app/NavButton.h"
#include "app/SearchBox.h"
#include "app/SymbolButton.h"
#include "app/TarrowWindows.h"
#include "app/TopBar.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Volumes.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {
// Makes count folder places named /0, /1 and on; AddressBar::collapse works on the list alone, so
// these folders need not exist.
QList<Place> places(int count)
{
    QList<Place> list;
    for (int i = 0; i < count; ++i)
        list.append(Place::folder(u"/%1"_s.arg(i)));
    return list;
}
} // namespace

class TopBarTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Full path of an entry under the temporary root, which is the base for every folder these
    // tests go to.
    QString path(const QString& name) const { return Paths::child(m_root.path(), name); }

    // state is declared before bar, so bar is destroyed first and never outlives the state whose
    // address it keeps.
    struct Window {
        std::unique_ptr<TarrowState> state;
        std::unique_ptr<TopBar> bar;
    };
    // The state is made before the bar because TopBar takes its address; the pair is moved out, so
    // both live for the caller's scope.
    Window window(const Place& place) const
    {
        Window made{std::make_unique<TarrowState>(place), nullptr};
        made.bar = std::make_unique<TopBar>(made.state.get());
        // Shown at a width of 900 so the bar lays out as in a window;
        // cutCrumbsKeepTheStartOfTheirTitle narrows it on purpose.
        made.bar->resize(900, 46);
        made.bar->show();
        return made;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Lang::setPreferredLanguagesForTesting(QStringList{u"pt-BR"_s});
        // a/b/c/d/e serves history, relative typed paths and searches; notes.txt is the file that
        // go's "file" row hands to its application.
        QVERIFY(QDir().mkpath(path(u"a/b/c/d/e"_s)));
        TestFiles::write(path(u"notes.txt"_s));
        // Home's Documents folder is the target of the "~/Documents" row.
        QVERIFY(QDir().mkpath(Paths::child(Places::home(), u"Documents"_s)));
        Volumes::setMountedForTesting(QStringList{u"/"_s});
    }

    // go() installs a launcher that writes to a local list by reference; clearing it after each
    // test keeps it from outliving that list.
    void cleanup() { Workspace::setLauncherForTesting(std::nullopt); }

    void historyButtons()
    {
        Window w = window(Place::folder(path(u"a"_s)));
        TopBar& bar = *w.bar;
        // A fresh state has no history, so back and forward start disabled, while refresh is
        // always available.
        QVERIFY(!bar.backButton()->isEnabled());
        QVERIFY(!bar.forwardButton()->isEnabled());
        QVERIFY(bar.refreshButton()->isEnabled());
        // go puts the previous place on the back list, which enables back and leaves forward off
        // until back is used.
        w.state->go(Place::folder(path(u"a/b"_s)));
        QVERIFY(bar.backButton()->isEnabled());
        QVERIFY(!bar.forwardButton()->isEnabled());
        QTest::mouseClick(bar.backButton(), Qt::LeftButton);
        QCOMPARE(w.state->place(), Place::folder(path(u"a"_s)));
        QVERIFY(!bar.backButton()->isEnabled());
        QVERIFY(bar.forwardButton()->isEnabled());
        QTest::mouseClick(bar.forwardButton(), Qt::LeftButton);
        QCOMPARE(w.state->place(), Place::folder(path(u"a/b"_s)));
        // Up from a/b leads to its parent a.
        QTest::mouseClick(bar.upButton(), Qt::LeftButton);
        QCOMPARE(w.state->place(), Place::folder(path(u"a"_s)));
        // A disabled button does nothing and shows no hover fill.
        w.state->go(Place::home());
        // The home page has nothing above it, so up is disabled there.
        QVERIFY(!bar.upButton()->isEnabled());
        QTest::mouseClick(bar.upButton(), Qt::LeftButton);
        QCOMPARE(w.state->place(), Place::home());
        QCOMPARE(bar.upButton()->fillOpacity(), 0.0);
        // No history button takes keyboard focus, so clicking one leaves the focus where it was.
        for (NavButton* button : bar.findChildren<NavButton*>())
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }

    // Up is disabled only at the home page and at the root folder; every other page, the search
    // place included, has a place above it.
    void upButton_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("home") << Place::home() << false;
        QTest::newRow("this computer") << Place::thisPC() << true;
        QTest::newRow("gallery") << Place::gallery() << true;
        QTest::newRow("search") << Place::search(u"x"_s, u"/"_s) << true;
        QTest::newRow("root") << Place::folder(u"/"_s) << false;
        QTest::newRow("folder") << Place::folder(u"/usr"_s) << true;
    }

    void upButton()
    {
        QFETCH(Place, place);
        QFETCH(bool, enabled);
        // Starts at home and moves with go, so the button is updated by navigation as well as at
        // construction.
        Window w = window(Place::home());
        w.state->go(place);
        QCOMPARE(w.bar->upButton()->isEnabled(), enabled);
    }

    void searchBoxFiltersLive()
    {
        Window w = window(Place::folder(path(u"a"_s)));
        SearchBox& box = *w.bar->searchBox();
        // The placeholder names the shown folder by its title, here "a".
        QCOMPARE(box.field()->placeholderText(), u"Pesquisar em a"_s);
        QVERIFY(box.clearButton()->isHidden());
        QTest::keyClicks(box.field(), u"bc"_s);
        // The search follows each key as it is typed, without Return.
        QCOMPARE(w.state->search(), u"bc"_s);
        QVERIFY(!box.clearButton()->isHidden());
        // The clear button empties both the state's search and the field, then hides.
        QTest::mouseClick(box.clearButton(), Qt::LeftButton);
        QCOMPARE(w.state->search(), QString());
        QCOMPARE(box.field()->text(), QString());
        QVERIFY(box.clearButton()->isHidden());
        // Blanks are a filter too, but no search.
        QTest::keyClicks(box.field(), u"  "_s);
        QVERIFY(!box.clearButton()->isHidden());
        // Return with only blanks changes nothing: the window stays in a.
        QTest::keyClick(box.field(), Qt::Key_Return);
        QCOMPARE(w.state->place(), Place::folder(path(u"a"_s)));
        // Return with text searches the subfolders and empties the field.
        box.field()->clear();
        QTest::keyClicks(box.field(), u"d"_s);
        // Return with text goes to a search place for "d" under a and empties the field; the
        // placeholder then ends with that place's title.
        QTest::keyClick(box.field(), Qt::Key_Return);
        QCOMPARE(w.state->place(), Place::search(u"d"_s, path(u"a"_s)));
        QCOMPARE(box.field()->text(), QString());
        QVERIFY(box.field()->placeholderText().endsWith(w.state->place().title()));

        // After the switch, the next go rebuilds the placeholder and the back button's tooltip in
        // English; the language is set back since cleanup does not reset it.
        Lang::setPreferredLanguagesForTesting(QStringList{u"en-US"_s});
        w.state->go(Place::folder(path(u"a"_s)));
        QCOMPARE(box.field()->placeholderText(), u"Search a"_s);
        QCOMPARE(w.bar->backButton()->toolTip(), u"Back"_s);
        Lang::setPreferredLanguagesForTesting(QStringList{u"pt-BR"_s});
    }

    // Up to five places all show. From six on the first and the last three show and every place
    // between them is hidden: for nine, 0, 6, 7 and 8 show and 1 to 5 are hidden.
    void collapse_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<QList<int>>("hidden");
        QTest::newRow("1") << 1 << QList<int>{0} << QList<int>{};
        QTest::newRow("5") << 5 << QList<int>{0, 1, 2, 3, 4} << QList<int>{};
        QTest::newRow("6") << 6 << QList<int>{0, 3, 4, 5} << QList<int>{1, 2};
        QTest::newRow("9") << 9 << QList<int>{0, 6, 7, 8} << QList<int>{1, 2, 3, 4, 5};
    }

    void collapse()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, shown);
        QFETCH(QList<int>, hidden);
        // The expected lists are built from the same Place values by index, so the comparison goes
        // by Place equality.
        const QList<Place> all = places(count);
        const AddressBar::Collapsed collapsed = AddressBar::collapse(all);
        QList<Place> expectedShown, expectedHidden;
        for (int i : shown)
            expectedShown.append(all.at(i));
        for (int i : hidden)
            expectedHidden.append(all.at(i));
        QCOMPARE(collapsed.shown, expectedShown);
        QCOMPARE(collapsed.hidden, expectedHidden);
    }

    // Five crumbs in a row; six fold the second and third into "…", whose entries go there.
    void crumbs()
    {
        Window w = window(Place::home());
        AddressBar& bar = *w.bar->addressBar();
        // At home the trail is home alone: one crumb and no "…" menu.
        QCOMPARE(bar.crumbButtons().size(), 1);
        QCOMPARE(bar.crumbButtons().first()->title(), Place::home().title());
        QVERIFY(!bar.hiddenCrumbs());

        // Below home the crumbs are this computer, home and one per folder.
        const QString five = Paths::child(Places::home(), u"a/b/c"_s);
        const QString six = five + u"/d"_s;
        QVERIFY(QDir().mkpath(six));
        w.state->go(Place::folder(five));
        // Under home the trail is this computer, home, a, b and c: five crumbs, all shown.
        QCOMPARE(w.state->breadcrumb().size(), 5);
        QCOMPARE(bar.crumbButtons().size(), 5);
        QVERIFY(!bar.hiddenCrumbs());

        w.state->go(Place::folder(six));
        const QList<Place> crumbs = w.state->breadcrumb();
        // Adding d gives six crumbs, which fold to four buttons: the first and the last three.
        QCOMPARE(crumbs.size(), 6);
        QCOMPARE(bar.crumbButtons().size(), 4);
        QVERIFY(bar.hiddenCrumbs());
        QCOMPARE(bar.hiddenCrumbs()->title(), u"…"_s);
        // The menu holds the two folded crumbs in trail order, home then a, so entry 1 is
        // crumbs.at(2).
        const QList<QAction*> entries = bar.hiddenCrumbs()->menu()->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1)->text(), crumbs.at(2).title());
        entries.at(1)->trigger();
        // crumbs was copied before the trigger, since the trail changes with the place; the new
        // place is home/a.
        QCOMPARE(w.state->place(), crumbs.at(2));

        // The last crumb is the place itself: clicking it changes nothing.
        QTest::mouseClick(bar.crumbButtons().last(), Qt::LeftButton);
        QCOMPARE(w.state->place(), crumbs.at(2));
    }

    // At the window's least width the crumbs of a deep path are cut, each keeping the start of
    // its title before the "…", never a lone "…" that reads as the menu of the folded crumbs,
    // and its whole title as its tooltip, as plain text.
    void cutCrumbsKeepTheStartOfTheirTitle()
    {
        // A deep path with an accented name and a "<i>" that markup would swallow, so the tooltip
        // check shows whether the whole title is kept as plain text.
        const QString deep = path(u"Relatórios anuais/<i>Fotografias da viagem/f/g"_s);
        QVERIFY(QDir().mkpath(deep));
        Window w = window(Place::folder(deep));
        // Narrowed to the window's least width, where the shown crumbs no longer fit whole.
        w.bar->resize(TarrowWindows::kMinimumWidth, 46);
        QVERIFY(QTest::qWaitForWindowExposed(w.bar.get()));
        AddressBar& bar = *w.bar->addressBar();
        QVERIFY(bar.hiddenCrumbs());
        int cut = 0;
        // Several passes of the event loop let the pending layout and cutting happen before any
        // title is read.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        for (CrumbButton* crumb : bar.crumbButtons()) {
            const QString shown = crumb->shownTitle();
            if (shown == crumb->title())
                continue;
            ++cut;
            // A cut title keeps at least one character before the "…", and what precedes the "…"
            // starts the full title.
            QVERIFY2(shown.size() >= 2 && shown.endsWith(u"…"_s) && crumb->title().startsWith(shown.chopped(1)), qPrintable(shown));
            // A tooltip event at the crumb's centre, as hovering would send.
            QHelpEvent help(QEvent::ToolTip, crumb->rect().center(), crumb->mapToGlobal(crumb->rect().center()));
            QApplication::sendEvent(crumb, &help);
            QTRY_VERIFY(QToolTip::isVisible());
            // Compared with Text::plainToolTip of the whole title, so "<i>" shows as typed and is
            // not taken as markup.
            QCOMPARE(QToolTip::text(), Text::plainToolTip(crumb->title()));
        }
        QVERIFY(cut > 0);
        // The last crumb, "g", is short enough to show whole.
        QCOMPARE(bar.crumbButtons().last()->shownTitle(), u"g"_s);
    }

    // A crumb's click and a "…" entry go to a place whose crumbs replace the old ones while
    // the button or the menu is still handling the click: it reaches every receiver, and the
    // old crumbs go only once it is over.
    void crumbsOutliveTheClickThatReplacesThem()
    {
        // The trail is this computer, home and 1 to 7: nine crumbs, showing 0, 6, 7 and 8 with 1
        // to 5 in the "…" menu.
        const QString nine = Paths::child(Places::home(), u"1/2/3/4/5/6/7"_s);
        QVERIFY(QDir().mkpath(nine));
        Window w = window(Place::folder(nine));
        AddressBar& bar = *w.bar->addressBar();
        const QList<Place> crumbs = w.state->breadcrumb();
        QCOMPARE(crumbs.size(), 9);

        QMenu* menu = bar.hiddenCrumbs()->menu();
        QSignalSpy chosen(menu, &QMenu::triggered);
        // Runs inside the menu's own event loop, which the press below opens; three Downs reach
        // the third entry, crumbs.at(3), and Return chooses it.
        QTimer::singleShot(0, this, [menu] {
            QCOMPARE(QApplication::activePopupWidget(), menu);
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The press opens the menu and returns once an entry is chosen; the release would go
        // to the menu.
        QTest::mousePress(bar.hiddenCrumbs(), Qt::LeftButton);
        // triggered reaches its receivers exactly once though choosing the entry replaced the
        // crumbs of the menu it came from.
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(w.state->place(), crumbs.at(3));
        // At home/1/2 the trail is this computer, home, 1 and 2: four crumbs and no fold.
        QCOMPARE(bar.crumbButtons().size(), 4);

        // Button 1 is home; its click replaces the crumbs while the button is still in its click
        // handling.
        CrumbButton* home = bar.crumbButtons().at(1);
        QSignalSpy clicked(home, &QAbstractButton::clicked);
        QTest::mouseClick(home, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(w.state->place(), crumbs.at(1));
        // The old buttons go later, so the bar's children match the list only after the event loop
        // has run.
        QTRY_COMPARE(bar.findChildren<CrumbButton*>().size(), bar.crumbButtons().size());
        // Home's trail has no fold, so the old "…" menu is gone as well.
        QVERIFY(!bar.findChild<QMenu*>());
    }

    void editing()
    {
        Window w = window(Place::folder(path(u"a"_s)));
        // The bar must be active for the field to take the focus below.
        QVERIFY(QTest::qWaitForWindowActive(w.bar.get()));
        AddressBar& bar = *w.bar->addressBar();
        // A click on the empty part of the bar starts editing, with the field holding the shown
        // folder's path.
        QTest::mouseClick(bar.filler(), Qt::LeftButton);
        QVERIFY(bar.editing());
        QCOMPARE(bar.field()->text(), path(u"a"_s));
        QTRY_VERIFY(bar.field()->hasFocus());
        // Losing the focus to another window or a popup keeps the field.
        for (Qt::FocusReason passing : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
            QFocusEvent out(QEvent::FocusOut, passing);
            QApplication::sendEvent(bar.field(), &out);
            QVERIFY(bar.editing());
        }
        QFocusEvent moved(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(bar.field(), &moved);
        QVERIFY(!bar.editing());

        bar.startEditing();
        QVERIFY(bar.editing());
        // Escape ends editing without going anywhere or setting a message.
        QTest::keyClick(bar.field(), Qt::Key_Escape);
        QVERIFY(!bar.editing());
        QCOMPARE(w.state->place(), Place::folder(path(u"a"_s)));
        QVERIFY(!w.state->message());

        w.state->go(Place::home());
        bar.startEditing();
        // For the home page the field opens empty, not with a path.
        QCOMPARE(bar.field()->text(), QString());
    }

    void go_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder"); // where the window goes; empty: it stays
        QTest::addColumn<QString>("opened"); // the file handed to its application
        QTest::addColumn<QString>("message");
        const QString home = Places::home();
        // A failure shows this text, a line break and what was typed, unchanged.
        const QString missing = Lang::text(u"Não foi possível abrir esta pasta."_s) + u'\n';
        QTest::newRow("tilde") << u"~"_s << home << QString() << QString();
        QTest::newRow("tilde and a folder") << u"~/Documents"_s << home + u"/Documents"_s << QString() << QString();
        // Another user's home, compared by its canonical path.
        QTest::newRow("another user's home") << u"~root"_s << QDir(u"/root"_s).canonicalPath() << QString() << QString();
        // An unknown user leaves the window where it was, with the failure message naming the text
        // as typed.
        QTest::newRow("unknown user") << u"~nobody-at-all/x"_s << QString() << QString() << missing + u"~nobody-at-all/x"_s;
        // A relative path is taken from the shown folder, a.
        QTest::newRow("relative to the shown folder") << u"b/c"_s << path(u"a/b/c"_s) << QString() << QString();
        // A trailing slash reaches the same folder as without it.
        QTest::newRow("trailing slash") << path(u"a/b/"_s) << path(u"a/b"_s) << QString() << QString();
        // A file does not move the window: it is handed to the launcher.
        QTest::newRow("file") << path(u"notes.txt"_s) << QString() << path(u"notes.txt"_s) << QString();
        QTest::newRow("missing") << path(u"gone"_s) << QString() << QString() << missing + path(u"gone"_s);
        // Nothing typed is a failure too, with nothing after the line break.
        QTest::newRow("empty") << QString() << QString() << QString() << missing;
    }

    void go()
    {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        QStringList launched;
        // Records the files handed over instead of starting any application.
        Workspace::setLauncherForTesting([&launched](const QString& file, const QString&) { launched.append(file); });
        Window w = window(Place::folder(path(u"a"_s)));
        AddressBar& bar = *w.bar->addressBar();
        bar.startEditing();
        bar.field()->setText(typed);
        QTest::keyClick(bar.field(), Qt::Key_Return);
        // Return ends editing in every row, whether it went, opened a file or failed.
        QVERIFY(!bar.editing());
        // An empty folder column means the window stays in a.
        QCOMPARE(w.state->place(), Place::folder(folder.isEmpty() ? path(u"a"_s) : folder));
        QCOMPARE(launched, opened.isEmpty() ? QStringList() : QStringList{opened});
        // No message reads as an empty string, matching rows that expect none.
        QCOMPARE(w.state->message().value_or(QString()), message);
    }
};

PELMORA_WIDGETS_TEST_MAIN(TopBarTest)
#include "tst_topbar.moc"
