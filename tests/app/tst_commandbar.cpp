/*
 * Tests the command bar against a TarrowState: which of its controls and menu entries are enabled
 * for each place and selection size, how the sort and view menus read and write the state's sort
 * order, view mode, preview and hidden-items flags, and how the view picker and a menu button
 * draw. Menus are filled by emitting aboutToShow instead of being opened, except where a test
 * needs the drawn pixels of an open menu. Entries are found by their Brazilian Portuguese titles,
 * so every lookup by title depends on the language set in initTestCase.
 */
#include <QApplication>

#include "AppliedTheme.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/CommandBar.h"
#include "app/CommandIcon.h"
#include "app/SymbolButton.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"

#include <QDir>
#include <QEnterEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
using Field = SortComparator::Field;

// The comparison defaults to localizedStandard, so a row that wants the search table's plain name
// order must pass it explicitly.
SortComparator by(Field field, bool ascending,
                  SortComparator::Comparison comparison = SortComparator::Comparison::localizedStandard)
{
    return SortComparator{field, ascending, comparison};
}

// Opens nothing: fills the menu as opening it would and picks the entry by its title.
QAction* entry(QMenu* menu, const QString& title)
{
    // The actions are read only after the signal, so whatever fills the menu on opening has run
    // first; the result is nullptr when no entry that is not a separator has exactly that title.
    Q_EMIT menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->text() == title)
            return action;
    }
    return nullptr;
}

QStringList checked(QMenu* menu)
{
    // Uses the same fill as entry(), then returns the titles of the checked entries in menu order.
    Q_EMIT menu->aboutToShow();
    QStringList titles;
    for (QAction* action : menu->actions()) {
        if (action->isChecked())
            titles.append(action->text());
    }
    return titles;
}

// The open menu's row of the entry with that title, as drawn.
QImage shownRow(QMenu* menu, const QString& title)
{
    // grab() gives device pixels while actionGeometry() is in logical pixels, so the row is scaled
    // before copying: a row at (0,24) sized 200x24 on a ratio of 2 copies (0,48) sized 400x48.
    // With no entry of that title the image is null.
    const QImage image = menu->grab().toImage();
    for (QAction* action : menu->actions()) {
        if (action->text() == title) {
            const QRectF row = menu->actionGeometry(action).toRectF();
            const qreal scale = image.devicePixelRatio();
            return image.copy(QRectF(row.topLeft() * scale, row.size() * scale).toRect());
        }
    }
    return {};
}

// The bounds of the pixels where two images of one size differ.
QRect differing(const QImage& one, const QImage& other)
{
    // Starts empty and unites a 1x1 rectangle for each differing pixel, so equal images give an
    // empty rectangle; only the first image's size is walked.
    QRect bounds;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            if (one.pixel(x, y) != other.pixel(x, y))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Where a row's drawing starts: its first column not of one colour (the menu's frame is).
int firstDrawnColumn(const QImage& image)
{
    // Compares every pixel below the top row with its column's top pixel and returns the first
    // column that is not all one colour, or the width when every column is uniform.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 1; y < image.height(); ++y) {
            if (image.pixel(x, y) != image.pixel(x, 0))
                return x;
        }
    }
    return image.width();
}
} // namespace

class CommandBarTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString path(const QString& name) const { return Paths::child(m_root.path(), name); }

private Q_SLOTS:
    void initTestCase()
    {
        // Sets the language so that titles such as "Nome" and "Crescente" match, and creates two
        // files and a folder under the temporary root.
        Lang::setPreferredLanguagesForTesting(QStringList{u"pt-BR"_s});
        TestFiles::createFiles(m_root.path(), {{u"one.txt"_s}, {u"two.txt"_s}, {u"folder/"_s}});
    }

    void enableMatrix_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<int>("selected");
        // new, cut, copy, paste, rename, share, delete, sort, zip (view, more and preview: always)
        QTest::addColumn<QString>("enabled");
        const Place folder = Place::folder(QDir::tempPath());
        const Place search = Place::search(u"x"_s, QDir::tempPath());
        QTest::newRow("folder, nothing selected") << folder << 0 << u"N--P---S-"_s;
        QTest::newRow("folder, one item") << folder << 1 << u"NXCPRHDSZ"_s;
        QTest::newRow("folder, two items") << folder << 2 << u"NXCP-HDSZ"_s;
        QTest::newRow("search, one result") << search << 1 << u"-XC-RHD--"_s;
        QTest::newRow("home page") << Place::home() << 0 << u"---------"_s;
        QTest::newRow("this computer") << Place::thisPC() << 0 << u"---------"_s;
        // The gallery's selection is the window's selection of photos.
        QTest::newRow("gallery, two photos") << Place::gallery() << 2 << u"-XC--HD--"_s;
    }

    void enableMatrix()
    {
        QFETCH(Place, place);
        QFETCH(int, selected);
        QFETCH(QString, enabled);
        // The place is set after the bar is built, so the bar has to follow a change of place and
        // cannot read it only once at construction.
        TarrowState state(Place::home());
        CommandBar bar(&state);
        state.setPlace(place);
        QSet<QString> selection;
        // Made-up paths such as "/x/0" and "/x/1": only the size of the selection matters here.
        for (int i = 0; i < selected; ++i)
            selection.insert(u"/x/%1"_s.arg(i));
        state.setSelection(selection);
        const QList<QWidget*> controls{bar.newMenuButton(), bar.cutButton(), bar.copyButton(), bar.pasteButton(),
                                       bar.renameButton(), bar.shareButton(), bar.deleteButton(), bar.sortMenuButton()};
        // These letters line up with the controls above; the zip letter comes from an entry of the
        // more menu and is appended after them.
        const QString flags = u"NXCPRHDS"_s;
        QString actual;
        for (int i = 0; i < controls.size(); ++i)
            actual += controls.at(i)->isEnabled() ? flags.at(i) : u'-';
        QAction* zip = entry(bar.moreMenu(), u"Compactar em arquivo ZIP"_s);
        QVERIFY(zip);
        actual += zip->isEnabled() ? u'Z' : u'-';
        QCOMPARE(actual, enabled);
        for (QWidget* control : {static_cast<QWidget*>(bar.viewMenuButton()), static_cast<QWidget*>(bar.moreMenuButton()),
                                 static_cast<QWidget*>(bar.previewButton())})
            QVERIFY(control->isEnabled());
        // Every symbol button in the bar, found through its children, must refuse keyboard focus.
        for (SymbolButton* button : bar.findChildren<SymbolButton*>())
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }

    void sortMenu_data()
    {
        QTest::addColumn<SortOrder>("before");
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<SortOrder>("after");
        const auto name = Field::name;
        // Choosing a direction keeps the field, choosing a field keeps the direction, a plain
        // comparison becomes localizedStandard, and an empty order shows name ascending as
        // checked.
        QTest::newRow("descending") << SortOrder{by(name, true)} << QStringList{u"Nome"_s, u"Crescente"_s}
                                    << u"Decrescente"_s << SortOrder{by(name, false)};
        QTest::newRow("size keeps the direction") << SortOrder{by(name, false)} << QStringList{u"Nome"_s, u"Decrescente"_s}
                                                  << u"Tamanho"_s << SortOrder{by(Field::size, false)};
        QTest::newRow("empty order") << SortOrder{} << QStringList{u"Nome"_s, u"Crescente"_s} << u"Data de modificação"_s
                                     << SortOrder{by(Field::modified, true)};
        QTest::newRow("plain name order of the search table")
            << SortOrder{by(name, false, SortComparator::Comparison::plain)} << QStringList{u"Nome"_s, u"Decrescente"_s}
            << u"Crescente"_s << SortOrder{by(name, true)};
        QTest::newRow("secondary comparators dropped")
            << SortOrder{by(Field::kind, true), by(name, true)} << QStringList{u"Tipo"_s, u"Crescente"_s} << u"Tipo"_s
            << SortOrder{by(Field::kind, true)};
    }

    void sortMenu()
    {
        QFETCH(SortOrder, before);
        QFETCH(QStringList, checks);
        QFETCH(QString, choice);
        QFETCH(SortOrder, after);
        TarrowState state(Place::folder(m_root.path()));
        CommandBar bar(&state);
        // Set after the bar exists, so the checks read below reflect a change made to the state.
        state.setSortOrder(before);
        QCOMPARE(checked(bar.sortMenu()), checks);
        QAction* action = entry(bar.sortMenu(), choice);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(state.sortOrder(), after);
    }

    // Writing a field or a direction and reading it back gives what was written.
    void sortBindingsRoundTrip()
    {
        TarrowState state(Place::folder(m_root.path()));
        // Fields 0 to 3, each with both directions, must read back as written and equal a single
        // comparator built from them.
        for (int field = 0; field < 4; ++field) {
            for (bool ascending : {true, false}) {
                CommandBar::setSortField(state, field);
                CommandBar::setSortAscending(state, ascending);
                QCOMPARE(CommandBar::sortField(state.sortOrder()), field);
                QCOMPARE(CommandBar::sortAscending(state.sortOrder()), ascending);
                QCOMPARE(state.sortOrder(), SortOrder{CommandBar::comparator(field, ascending)});
            }
        }
        // A field number outside 0 to 3 maps to name ascending.
        QCOMPARE(CommandBar::comparator(7, true), by(Field::name, true));
    }

    void viewMenuAndPreview()
    {
        TarrowState state(Place::folder(m_root.path()));
        CommandBar bar(&state);
        bar.resize(900, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        state.setViewMode(ViewMode::details);
        QAction* large = entry(bar.viewMenu(), ViewMode(ViewMode::largeIcons).title());
        QVERIFY(large);
        large->trigger();
        QCOMPARE(state.viewMode(), ViewMode(ViewMode::largeIcons));
        // The view button's symbol follows the chosen mode.
        QCOMPARE(bar.viewMenuButton()->symbol(), u"square.grid.2x2"_s);
        QCOMPARE(checked(bar.viewMenu()), QStringList{ViewMode(ViewMode::largeIcons).title()});

        // The preview button and the view menu's preview entry toggle one state flag, and each
        // reflects a change made through the other.
        state.setShowPreview(false);
        QVERIFY(!bar.previewButton()->isOn());
        bar.previewButton()->click();
        QVERIFY(state.showPreview());
        QVERIFY(bar.previewButton()->isOn());
        entry(bar.viewMenu(), u"Painel de visualização"_s)->trigger();
        QVERIFY(!state.showPreview());
        QVERIFY(!bar.previewButton()->isOn());
        const bool hidden = state.showHidden();
        // Triggering the hidden-items entry inverts the state's flag whatever its value was
        // before.
        entry(bar.viewMenu(), u"Mostrar itens ocultos"_s)->trigger();
        QCOMPARE(state.showHidden(), !hidden);
        state.setShowHidden(false);
        state.setViewMode(ViewMode::details);
    }

    void viewPickerChecksTheModeBesideItsSymbol_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << u"light"_s;
        QTest::newRow("dark") << u"dark"_s;
    }

    // The chosen mode carries a check mark in the check column, apart from its symbol and
    // title, which draw as they do when another mode is chosen: no frame round the symbol.
    void viewPickerChecksTheModeBesideItsSymbol()
    {
        QFETCH(QString, theme);
        const AppliedTheme applied(theme);

        TarrowState state(Place::folder(m_root.path()));
        CommandBar bar(&state);
        bar.resize(900, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Away from where the menu opens, so that no entry is under the pointer.
        QCursor::setPos(bar.mapToGlobal(QPoint(bar.width() - 20, 20)));
        const QString title = ViewMode(ViewMode::list).title();
        QImage rows[2];
        // Draws the list entry's row twice: with details chosen, so list is unchecked, and then
        // with list chosen.
        for (const int chosen : {0, 1}) {
            state.setViewMode(chosen ? ViewMode::list : ViewMode::details);
            bar.viewMenu()->popup(bar.mapToGlobal(QPoint(0, bar.height())));
            QVERIFY(QTest::qWaitForWindowExposed(bar.viewMenu()));
            rows[chosen] = shownRow(bar.viewMenu(), title);
            bar.viewMenu()->close();
        }
        QVERIFY(!rows[0].isNull());
        QCOMPARE(rows[0].size(), rows[1].size());

        const QImage& plain = rows[0];
        // Whatever differs between the two rows is taken as the check mark; it must end left of
        // the first drawn column of the unchecked row, where the symbol begins.
        const QRect mark = differing(rows[1], plain);
        const int symbol = firstDrawnColumn(plain);
        QVERIFY(!mark.isEmpty());
        QVERIFY2(mark.right() < symbol,
                 qPrintable(u"mark %1..%2, symbol from %3"_s.arg(mark.left()).arg(mark.right()).arg(symbol)));
        // A mark, not a frame the height of the row.
        QVERIFY(mark.height() < plain.height() / 2);
    }

    // The open menu holds the pointer, so the button hears no leave when an entry is chosen
    // away from it; once the menu closes it shows the hover fill only with the pointer over it.
    void aMenuButtonLosesItsHoverFillWhenAnEntryIsChosenAwayFromIt()
    {
        TarrowState state(Place::folder(m_root.path()));
        CommandBar bar(&state);
        bar.resize(900, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        SymbolButton* button = bar.viewMenuButton();
        const QPoint centre = button->rect().center();
        // Where the pointer ends once the entry is chosen; the button last heard it enter.
        QCursor::setPos(bar.mapToGlobal(QPoint(bar.width() - 20, 20)));
        // A synthetic enter event starts the hover fill without moving the real pointer, which
        // stays away from the button.
        QEnterEvent enter{QPointF(centre), QPointF(centre), QPointF(button->mapToGlobal(centre))};
        QCoreApplication::sendEvent(button, &enter);
        QVERIFY(button->fillOpacity() > 0);
        bool opened = false;
        // The click opens the menu in a nested event loop, so this zero timer runs while it is
        // open, records that it opened and closes it, which lets the click return.
        QTimer::singleShot(0, &bar, [&bar, &opened] {
            opened = bar.viewMenu()->isVisible();
            bar.viewMenu()->close();
        });
        QTest::mouseClick(button, Qt::LeftButton, {}, centre);
        QVERIFY(opened);
        // With no leave event received, the button must judge hover from where the pointer is once
        // the menu closes, and clear its fill.
        QVERIFY(!button->isHovering());
        QCOMPARE(button->fillOpacity(), 0.0);
    }
};

PELMORA_WIDGETS_TEST_MAIN(CommandBarTest)
#include "tst_commandbar.moc"
