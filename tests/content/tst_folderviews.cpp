/*
 * Drives the folder listing views (the details and search tables and the list and icon grids)
 * against a live window model over temporary folders. Listed creates the files and waits until the
 * model lists them all. The views are built on that model and shown at a fixed size. Tests then
 * act through mouse clicks, keys or model calls, and check the model's selection, sort order or
 * place, or the views' geometry. Helpers read cell geometry to check scrolling and key moves, and
 * read the grabbed pixels to check that dimmed text keeps its contrast. Many cases assert that
 * selection and navigation belong to the model, not the view.
 */
#include <QApplication>

#include "AppliedTheme.h"
#include "JobsEnded.h"
#include "TestEnvironment.h"
#include "UndoStep.h"
#include "TestFiles.h"
#include "content/ContentArea.h"
#include "content/DetailsView.h"
#include "content/FolderView.h"
#include "content/IconsView.h"
#include "content/ItemTable.h"
#include "content/ListView.h"
#include "content/SearchDetailsView.h"
#include "content/Thumbnails.h"
#include "look/PlatformColours.h"
#include "model/Formatters.h"
#include "model/FileClipboard.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "model/TarrowUndo.h"
#include "platform/DelayedWork.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QImage>
#include <QScrollBar>
#include <QMutex>
#include <QTemporaryDir>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// A folder of files and subfolders, listed by a window model.
struct Listed {
    // Owns the temporary folder, which is removed along with Listed.
    QTemporaryDir dir;
    // The model under test, over a folder place of dir. Views in the tests borrow it through
    // get().
    std::unique_ptr<TarrowState> state;

    // Files are created empty and folders made before the model exists. The model is then awaited
    // until it is done loading and holds exactly files plus folders, so every test starts from a
    // settled listing.
    explicit Listed(const QStringList& files, const QStringList& folders = {})
    {
        for (const QString& name : files) {
            QFile file(dir.filePath(name));
            // Opening for writing creates the file with no bytes; it closes when file leaves
            // scope.
            file.open(QIODevice::WriteOnly);
        }
        for (const QString& name : folders)
            QDir(dir.path()).mkdir(name);
        state = std::make_unique<TarrowState>(Place::folder(dir.path()));
        QTRY_VERIFY(!state->loading() && state->items().size() == files.size() + folders.size());
    }

    // Selections and reveals are keyed by this child path, so tests build expected selections from
    // it.
    QString path(const QString& name) const { return Paths::child(dir.path(), name); }
    // Names in the model's visible order, after filtering and sorting: what sort and filter tests
    // compare.
    QStringList shownNames() const
    {
        QStringList names;
        for (const FileItem& item : state->visibleItems())
            names.append(item.name);
        return names;
    }
};

template <typename View>
void show(View& view)
{
    // A fixed 900 by 600 size keeps the layout-dependent counts (cells per line, rows per column,
    // scroll range) the same from run to run. Geometry and pixel reads need the window exposed
    // first.
    view.resize(900, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

QPoint rowCenter(QTableView& table, int row)
{
    // Centre of the row's first cell, used as the point for clicks and menu lookups.
    return table.visualRect(table.model()->index(row, 0)).center();
}

// The listing view of a view mode, as the folder page makes it.
std::unique_ptr<QAbstractItemView> listingView(ViewMode mode, TarrowState* state)
{
    // List uses a 24 icon size and every mode but details and list gets an IconsView at 48, large
    // icons included, unlike the 72 and 128 that FolderView picks.
    switch (mode) {
    case ViewMode::details:
        return std::make_unique<DetailsView>(state);
    case ViewMode::list:
        return std::make_unique<ListView>(state, 24);
    default:
        return std::make_unique<IconsView>(state, 48);
    }
}

// How many cells of a grid view share the first cell's line.
int cellsPerLine(const QAbstractItemView& view)
{
    const QRect first = view.visualRect(view.model()->index(0, 0));
    int count = 0;
    // Counts from row 0 while cells keep the first cell's top, and stops at rowCount, so a single
    // short line ends too. If 8 cells fit a line, rows 0 to 7 share a top and row 8 starts the
    // next line, giving 8.
    while (count < view.model()->rowCount() && view.visualRect(view.model()->index(count, 0)).top() == first.top())
        ++count;
    return count;
}

// Whether the cell of `id` lies wholly inside the view's viewport.
bool shownWhole(const QAbstractItemView& view, const QString& id)
{
    // An id with no visible row (row below 0) counts as not shown. Otherwise the whole cell
    // rectangle must lie in the viewport, so a cell cut off by scrolling fails.
    const int row = static_cast<const VisibleItemsModel*>(view.model())->row(id);
    return row >= 0 && view.viewport()->rect().contains(view.visualRect(view.model()->index(row, 0)));
}

// A folder of `count` files, file000.dat on, listed by a window model.
QStringList numberedFiles(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("file%1.dat").arg(i, 3, 10, QLatin1Char('0')));
    return names;
}

// The contrast ratio of two opaque colours as the web's accessibility guidelines define it.
double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        // Each channel is linearised with the sRGB curve (divided by 12.92 at or below 0.04045,
        // raised to 2.4 above) and weighted into a relative luminance.
        const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter luminance goes on top, with 0.05 added to both: black and white give 1.05 / 0.05
    // = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `colour` drawn over the opaque `background`.
QColor over(const QColor& colour, const QColor& background)
{
    const double a = colour.alphaF();
    // Per-channel alpha blend, returning an opaque colour. A colour with red 0 at alpha 0.5 over
    // white gives red 0.5.
    return QColor::fromRgbF(colour.redF() * a + background.redF() * (1 - a), colour.greenF() * a + background.greenF() * (1 - a),
                            colour.blueF() * a + background.blueF() * (1 - a));
}

// The background of a drawn cell (its most frequent colour) and its text colour (the pixel
// furthest from that background: where a glyph covers the pixel whole).
std::pair<QColor, QColor> cellColours(const QImage& image, const QRect& cell)
{
    // Counts every pixel of the cell, bounds inclusive, by its exact RGB value.
    QHash<QRgb, int> counts;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ++counts[image.pixel(x, y)];
    // Starts from key 0, whose count is 0 when absent, so the most frequent colour wins; among
    // equal counts the one met first in hash order stays.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    // Distance is the gap in gray level. The text colour is therefore the pixel furthest in
    // lightness from the background, which anti-aliased edge pixels, lying in between, do not
    // reach.
    const auto distance = [background](QRgb pixel) {
        return std::abs(qGray(pixel) - qGray(background));
    };
    QRgb text = background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (distance(it.key()) > distance(text))
            text = it.key();
    return {QColor(background), QColor(text)};
}
} // namespace

class TestFolderViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Cases for the overlay decision alone, with no view. A search place shows searching while it
    // loads even with results so far. A folder shows nothing while it is listed. A filter of only
    // spaces still counts as a filter, turning an empty folder's text into noMatch.
    void overlay_data()
    {
        using O = FolderView::Overlay;
        QTest::addColumn<Place>("place");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("search");
        QTest::addColumn<O>("overlay");
        const Place folder = Place::folder(QStringLiteral("/tmp"));
        const Place search = Place::search(QStringLiteral("foto"), QStringLiteral("/tmp"));
        QTest::newRow("empty folder") << folder << false << true << "" << O::emptyFolder;
        QTest::newRow("filter matching nothing") << folder << false << true << "xyz" << O::noMatch;
        QTest::newRow("blank filter, empty folder") << folder << false << true << "  " << O::noMatch;
        QTest::newRow("folder being listed") << folder << true << true << "" << O::none;
        QTest::newRow("folder with items") << folder << false << false << "" << O::none;
        QTest::newRow("search gathering") << search << true << true << "" << O::searching;
        QTest::newRow("search gathering, results so far") << search << true << false << "" << O::searching;
        QTest::newRow("search without results") << search << false << true << "" << O::noMatch;
        QTest::newRow("search with results") << search << false << false << "" << O::none;
    }

    void overlay()
    {
        QFETCH(Place, place);
        QFETCH(bool, loading);
        QFETCH(bool, empty);
        QFETCH(QString, search);
        QFETCH(FolderView::Overlay, overlay);
        QCOMPARE(FolderView::overlay(place, loading, empty, search), overlay);
    }

    void emptyFolderShowsItsText()
    {
        Listed listed({});
        FolderView view(listed.state.get());
        show(view);
        QCOMPARE(view.shownOverlay(), FolderView::Overlay::emptyFolder);
        // The overlay follows the model live: a one-space search switches the empty folder to
        // noMatch without a new view.
        listed.state->setSearch(QStringLiteral(" "));
        QCOMPARE(view.shownOverlay(), FolderView::Overlay::noMatch);
    }

    void viewModeMakesANewListingEachTime()
    {
        Listed listed({QStringLiteral("a.txt")});
        FolderView view(listed.state.get());
        // With no mode set, the listing starts as a details table.
        QVERIFY(qobject_cast<DetailsView*>(view.listingView()));
        listed.state->setViewMode(ViewMode::largeIcons);
        auto* large = qobject_cast<IconsView*>(view.listingView());
        QVERIFY(large);
        // Each mode change yields a new listing widget, with FolderView's own icon sizes of 72 and
        // 128.
        QCOMPARE(large->iconSize(), 72);
        listed.state->setViewMode(ViewMode::extraLargeIcons);
        QCOMPARE(qobject_cast<IconsView*>(view.listingView())->iconSize(), 128);
        listed.state->setViewMode(ViewMode::list);
        QVERIFY(qobject_cast<ListView*>(view.listingView()));
    }

    void contentAreaKeepsTheFolderViewBetweenFolders()
    {
        Listed listed({QStringLiteral("a.txt")}, {QStringLiteral("sub")});
        ContentArea area(listed.state.get());
        auto* folderPage = qobject_cast<FolderView*>(area.page());
        QVERIFY(folderPage);
        listed.state->go(Place::folder(listed.path(QStringLiteral("sub"))));
        // Moving to another folder keeps the same FolderView page, while the home place swaps in a
        // different page.
        QCOMPARE(area.page(), folderPage);
        listed.state->go(Place::home());
        QVERIFY(!qobject_cast<FolderView*>(area.page()));
    }

    // The folder page fills its listing view's menus with the item menu, and a new window asked
    // for there leaves through the content area, for the application to open.
    void folderPageMenusAskForNewWindowsThroughTheContentArea()
    {
        // The Portuguese language lets the test find the menu action by its text below.
        TestEnvironment::setSuiteText(u"Orvane.language"_s, u"pt"_s);
        Listed listed({QStringLiteral("a.txt")}, {QStringLiteral("sub")});
        listed.state->setViewMode(ViewMode::details);
        ContentArea area(listed.state.get());
        QSignalSpy opened(&area, &ContentArea::openInNewWindowRequested);
        auto* page = qobject_cast<FolderView*>(area.page());
        QVERIFY(page);
        auto* view = qobject_cast<ItemTable*>(page->listingView());
        QVERIFY(view);

        QMenu menu;
        // Emitting menuRequested directly, with sub as the only id, lets the page fill the menu
        // without a real context-menu event.
        Q_EMIT view->menuRequested(&menu, {listed.path(u"sub"_s)});
        const QList<QAction*> actions = menu.actions();
        const auto newWindow = std::find_if(actions.cbegin(), actions.cend(), [](const QAction* action) {
            return action->text() == u"Abrir em nova janela"_s;
        });
        QVERIFY(newWindow != actions.cend());
        (*newWindow)->trigger();
        QCOMPARE(opened.size(), 1);
        // The request carries sub's path, and the window itself stays on its folder: the new
        // window is left to whoever handles the signal.
        QCOMPARE(opened.first().first().toString(), listed.path(u"sub"_s));
        QCOMPARE(listed.state->place(), Place::folder(listed.dir.path()));
    }

    void nameSortIsNumericAndHeaderClicksWriteTheSortOrder()
    {
        // In plain order file10 would come before file2; the expected order shows that digit runs
        // compare by value.
        Listed listed({QStringLiteral("file10"), QStringLiteral("file2"), QStringLiteral("File1")});
        DetailsView table(listed.state.get());
        QCOMPARE(listed.shownNames(), (QStringList{u"File1"_s, u"file2"_s, u"file10"_s}));
        QCOMPARE(table.model()->index(1, 0).data().toString(), QStringLiteral("file2"));

        // Name is already the primary key, so clicking its header reverses it to descending
        // instead of adding a key.
        table.horizontalHeader()->sectionClicked(0);
        QCOMPARE(listed.state->sortOrder().first().ascending, false);
        QCOMPARE(listed.shownNames(), (QStringList{u"file10"_s, u"file2"_s, u"File1"_s}));
        QCOMPARE(table.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

        // Clicking column 3 puts size first while the name key stays behind it, giving two keys,
        // with the indicator moved to that column.
        table.horizontalHeader()->sectionClicked(3);
        QCOMPARE(listed.state->sortOrder().size(), 2);
        QCOMPARE(listed.state->sortOrder().first().field, SortComparator::Field::size);
        QCOMPARE(table.horizontalHeader()->sortIndicatorSection(), 3);
    }

    // "Local" shows where a result lies but sorts by name, in plain case-sensitive order.
    void locationColumnSortsNamesInPlainOrder()
    {
        // Plain case-sensitive order puts uppercase B before the lowercase letters, giving B.txt,
        // a.txt, b.txt.
        Listed listed({QStringLiteral("b.txt"), QStringLiteral("B.txt"), QStringLiteral("a.txt")});
        SearchDetailsView table(listed.state.get());
        // Column 1 of the search table is the location column, titled with the translated Local
        // text.
        QCOMPARE(table.itemsModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), Lang::text(QStringLiteral("Local")));
        table.horizontalHeader()->sectionClicked(1);
        QCOMPARE(listed.state->sortOrder().first().comparison, SortComparator::Comparison::plain);
        QCOMPARE(listed.shownNames(), (QStringList{u"B.txt"_s, u"a.txt"_s, u"b.txt"_s}));
        // "Nome" is a comparator of its own: clicking it puts it first instead of reversing.
        table.horizontalHeader()->sectionClicked(0);
        QCOMPARE(listed.state->sortOrder().first().comparison, SortComparator::Comparison::localizedStandard);
        QVERIFY(listed.state->sortOrder().first().ascending);
    }

    void cells()
    {
        using C = VisibleItemsModel::Column;
        FileItem folder{QStringLiteral("/x/Fotos"), QStringLiteral("Fotos"), true, -1, QDateTime(), QString()};
        FileItem empty{QStringLiteral("/x/empty"), QStringLiteral("empty"), false, 0, QDateTime(), QString()};
        // A folder's size cell is empty, while a file of 0 bytes shows the formatted 0, checked
        // non-empty so an empty file never shows a blank size.
        QCOMPARE(VisibleItemsModel::text(folder, C::size), QString());
        QCOMPARE(VisibleItemsModel::text(empty, C::size), Formatters::bytes(0));
        QVERIFY(!Formatters::bytes(0).isEmpty());
    }

    // Every text cell but the name is dimmed in the secondary colour, and stays readable on
    // both row colours of both appearances.
    void dimmedCellsAreReadable_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("search");
        // Light and dark, each with the folder and the search table: four rows.
        for (const QString& theme : {u"light"_s, u"dark"_s}) {
            QTest::addRow("%s folder", qPrintable(theme)) << theme << false;
            QTest::addRow("%s search", qPrintable(theme)) << theme << true;
        }
    }
    void dimmedCellsAreReadable()
    {
        QFETCH(QString, theme);
        QFETCH(bool, search);
        const AppliedTheme applied(theme);

        Listed listed({u"a.txt"_s, u"b.txt"_s});
        std::unique_ptr<ItemTable> table;
        if (search)
            table = std::make_unique<SearchDetailsView>(listed.state.get());
        else
            table = std::make_unique<DetailsView>(listed.state.get());
        // Glyph stems wider than a pixel, so that some pixels show the text colour unblended.
        QFont font = table->font();
        font.setPixelSize(18);
        font.setWeight(QFont::Black);
        table->setFont(font);
        show(*table);
        // One grab of the viewport; every cell below is read from this single image.
        const QImage image = table->viewport()->grab().toImage();
        const QColor secondary = PlatformColours::secondary(table->palette());

        QSet<QRgb> rowColours;
        for (int row = 0; row < 2; ++row) {
            // Column 0 is the name, which is not dimmed, so only the columns from 1 on are
            // checked, on the first two rows.
            for (int column = 1; column < table->model()->columnCount(); ++column) {
                const QRect cell = table->visualRect(table->model()->index(row, column));
                QVERIFY(!table->model()->index(row, column).data().toString().isEmpty());
                const auto [background, text] = cellColours(image, cell);
                rowColours.insert(background.rgb());
                // The expected text is the secondary colour blended over the cell's own
                // background, with 3 levels of slack per channel for rounding.
                const QColor expected = over(secondary, background);
                QVERIFY2(std::abs(text.red() - expected.red()) <= 3 && std::abs(text.green() - expected.green()) <= 3
                             && std::abs(text.blue() - expected.blue()) <= 3,
                         qPrintable(u"row %1 column %2: text %3, secondary over %4 is %5"_s.arg(row).arg(column).arg(
                             text.name(), background.name(), expected.name())));
                const double ratio = contrastRatio(text, background);
                // 4.5:1 is the guidelines' minimum contrast for body text.
                QVERIFY2(ratio >= 4.5, qPrintable(u"row %1 column %2: %3 on %4 is %5:1"_s.arg(row).arg(column).arg(
                                           text.name(), background.name()).arg(ratio, 0, 'f', 2)));
            }
        }
        // Both the plain and the alternate row colour were read.
        QCOMPARE(rowColours.size(), 2);
    }

    void locationAbbreviatesOnlyTheHomeFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        // The prefix must end at a path boundary: /home/meg/x starts with the characters /home/me
        // but is not below that folder, so it stays whole.
        QTest::newRow("home itself") << "/home/me" << "~";
        QTest::newRow("below home") << "/home/me/Documents" << "~/Documents";
        QTest::newRow("a neighbour sharing the prefix") << "/home/meg/x" << "/home/meg/x";
        QTest::newRow("elsewhere") << "/opt/apps" << "/opt/apps";
    }

    void locationAbbreviatesOnlyTheHomeFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(Paths::abbreviatedHome(path, QStringLiteral("/home/me")), shown);
    }

    void tableSelectionIsTheModelsBothWays()
    {
        Listed listed({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
        DetailsView table(listed.state.get());
        show(table);
        // A model reset would clear the view's selection and current index. Counting resets shows
        // that selection syncing in both directions never resets the model.
        QSignalSpy resets(table.model(), &QAbstractItemModel::modelAboutToBeReset);

        listed.state->setSelection({listed.path(u"b"_s), listed.path(u"c"_s)});
        QCOMPARE(table.selectionModel()->selectedRows().size(), 2);

        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowCenter(table, 0));
        QCOMPARE(listed.state->selection(), QSet<QString>{listed.path(u"a"_s)});
        // Shift-click from the row 0 click to row 2 gives a, b, c in the model.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCenter(table, 2));
        QCOMPARE(listed.state->selection(), (QSet<QString>{listed.path(u"a"_s), listed.path(u"b"_s), listed.path(u"c"_s)}));
        QCOMPARE(resets.size(), 0);
    }

    // The arrow keys start from the item the window's model selected, not from a row the view
    // itself last touched.
    void arrowKeysStartFromTheSelectionTheModelSets_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("key");
        // A step of 0 means one grid line; it is replaced by cellsPerLine once the view is laid
        // out.
        QTest::addColumn<int>("step"); // 0: one line of a grid further
        QTest::newRow("details, down") << int(ViewMode::details) << int(Qt::Key_Down) << 1;
        QTest::newRow("details, up") << int(ViewMode::details) << int(Qt::Key_Up) << -1;
        QTest::newRow("list, down") << int(ViewMode::list) << int(Qt::Key_Down) << 1;
        QTest::newRow("list, up") << int(ViewMode::list) << int(Qt::Key_Up) << -1;
        QTest::newRow("icons, right") << int(ViewMode::mediumIcons) << int(Qt::Key_Right) << 1;
        QTest::newRow("icons, left") << int(ViewMode::mediumIcons) << int(Qt::Key_Left) << -1;
        QTest::newRow("icons, down") << int(ViewMode::mediumIcons) << int(Qt::Key_Down) << 0;
    }

    void arrowKeysStartFromTheSelectionTheModelSets()
    {
        QFETCH(int, mode);
        QFETCH(int, key);
        QFETCH(int, step);
        QStringList names;
        // Sixty files f01 to f60, so visible row i is names.at(i), and row 9 is f10.
        for (int i = 1; i <= 60; ++i)
            names.append(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));
        Listed listed(names);
        const std::unique_ptr<QAbstractItemView> view = listingView(ViewMode(ViewMode::Value(mode)), listed.state.get());
        show(*view);
        if (step == 0)
            step = cellsPerLine(*view);
        // A click elsewhere first: the view's own idea of where it stands must not win.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        listed.state->setSelection({listed.path(names.at(9))});
        QTest::keyClick(view.get(), Qt::Key(key));
        // From row 9, Down in details lands on row 10, and Left in icons on row 8.
        QCOMPARE(listed.state->selection(), QSet<QString>{listed.path(names.at(9 + step))});
        // And on from there, the key's own move; with Shift the run grows from there.
        QTest::keyClick(view.get(), Qt::Key(key));
        QCOMPARE(listed.state->selection(), QSet<QString>{listed.path(names.at(9 + 2 * step))});
        QTest::keyClick(view.get(), Qt::Key(key), Qt::ShiftModifier);
        QSet<QString> run;
        // The Shift run spans the item reached by the second key, 9 + 2 step, to the new one, 9 +
        // 3 step. Min and max order the bounds for negative steps: details Up (step -1) gives rows
        // 6 to 7.
        for (int i = std::min(9 + 2 * step, 9 + 3 * step); i <= std::max(9 + 2 * step, 9 + 3 * step); ++i)
            run.insert(listed.path(names.at(i)));
        QCOMPARE(listed.state->selection(), run);
    }

    // An item the window selects itself (here the folder left by going up, far down a long
    // folder) is scrolled into view, and the keys go on from it.
    void anItemTheWindowSelectsIsScrolledIntoView_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("details") << int(ViewMode::details);
        QTest::newRow("list") << int(ViewMode::list);
        QTest::newRow("icons") << int(ViewMode::mediumIcons);
    }

    void anItemTheWindowSelectsIsScrolledIntoView()
    {
        QFETCH(int, mode);
        QStringList folders;
        // 300 folders, so d290 lies far beyond a 600-pixel view.
        for (int i = 0; i < 300; ++i)
            folders.append(QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0')));
        Listed listed({}, folders);
        // Entering d290 first lets goUp select it as the folder just left.
        listed.state->go(Place::folder(listed.path(u"d290"_s)));
        QTRY_VERIFY(!listed.state->loading());
        const std::unique_ptr<QAbstractItemView> view = listingView(ViewMode(ViewMode::Value(mode)), listed.state.get());
        show(*view);
        listed.state->goUp();
        QTRY_COMPARE(listed.state->selection(), QSet<QString>{listed.path(u"d290"_s)});
        // Going up lists the parent afresh, so the test waits for all 300 rows before reading
        // d290's rectangle.
        QTRY_COMPARE(view->model()->rowCount(), 300);
        const QRect shown = view->visualRect(view->model()->index(290, 0));
        QVERIFY2(view->viewport()->rect().contains(shown), qPrintable(QStringLiteral("row at %1,%2").arg(shown.x()).arg(shown.y())));
        // Icons step across a line with Right; details and list step with Down. Either way the
        // next item is d291.
        QTest::keyClick(view.get(), mode == int(ViewMode::mediumIcons) ? Qt::Key_Right : Qt::Key_Down);
        QCOMPARE(listed.state->selection(), QSet<QString>{listed.path(u"d291"_s)});
    }

    // An item the window selects after a file action is scrolled into view once its row is
    // listed, whether the rows come as a whole new list or as ranges published into it.
    void anItemAFileActionSelectsIsScrolledIntoView_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("action");
        // Three views by four actions: twelve rows.
        for (const auto& [mode, name] : {std::pair{ViewMode::details, "details"}, std::pair{ViewMode::list, "list"},
                                         std::pair{ViewMode::largeIcons, "icons"}}) {
            for (const char* action : {"rename", "paste", "new folder", "undo"})
                QTest::addRow("%s, %s", name, action) << int(mode) << QString::fromLatin1(action);
        }
    }

    void anItemAFileActionSelectsIsScrolledIntoView()
    {
        QFETCH(int, mode);
        QFETCH(QString, action);
        Listed listed(numberedFiles(300));
        const std::unique_ptr<QAbstractItemView> view = listingView(ViewMode(ViewMode::Value(mode)), listed.state.get());
        show(*view);
        TarrowState& state = *listed.state;
        // Renaming file000.dat to zzzz moves it from the top of the name order to the bottom, far
        // out of view.
        const auto renameFirstToTheEnd = [&] {
            state.setSelection({listed.path(u"file000.dat"_s)});
            state.startRename();
            QVERIFY(state.renaming().has_value());
            state.finishRename(*state.renaming(), QStringLiteral("zzzz"));
            QVERIFY(jobsEnded());
        };
        QTemporaryDir elsewhere;
        QString expected;
        if (action == u"rename") {
            renameFirstToTheEnd();
            expected = listed.path(u"zzzz"_s);
        } else if (action == u"paste") {
            TestFiles::write(elsewhere.filePath(QStringLiteral("zzzz.dat")), "z");
            FileClipboard::writeItems({elsewhere.filePath(QStringLiteral("zzzz.dat"))}, false);
            state.paste();
            expected = listed.path(u"zzzz.dat"_s);
            // Pasting zzzz.dat from another folder adds it at the end of the listing; the test
            // waits until the paste has selected it.
            QTRY_COMPARE(state.selection(), QSet<QString>{expected});
        } else if (action == u"new folder") {
            // From the far end of the folder: the new folder is listed first.
            state.selectRevealing({listed.path(u"file299.dat"_s)});
            // The view starts scrolled to the bottom, proved here, so the new folder appears out
            // of view.
            QVERIFY(shownWhole(*view, listed.path(u"file299.dat"_s)));
            state.newFolder();
            QVERIFY(jobsEnded());
            QVERIFY(state.renaming().has_value());
            // The new folder's id is read from the rename the action opens, before that rename is
            // ended.
            expected = state.renaming()->id;
            state.finishRename(*state.renaming(), std::nullopt);
        } else {
            // Undoing the rename selects nothing; the first key press starts from the top.
            renameFirstToTheEnd();
            QTRY_VERIFY(shownWhole(*view, listed.path(u"zzzz"_s)));
            QVERIFY(!undoStep());
            // file000.dat listing first again confirms the rename was undone.
            QTRY_COMPARE(listed.shownNames().first(), QStringLiteral("file000.dat"));
            QTRY_VERIFY(state.selection().isEmpty());
            QTest::keyClick(view.get(), Qt::Key_Down);
            expected = listed.path(u"file000.dat"_s);
        }
        QTRY_COMPARE(state.selection(), QSet<QString>{expected});
        QTRY_VERIFY2(shownWhole(*view, expected), qPrintable(action));
        // The listing settles (the watcher's reload follows the action's own) and it stays.
        QTRY_VERIFY(!state.loading());
        QTest::qWait(300);
        QTRY_VERIFY(!state.loading());
        QVERIFY(shownWhole(*view, expected));
    }

    // Another program removing one of two selected items only shrinks the selection: the view
    // stays where the user scrolled it, whether the item gone held the keyboard cursor or not.
    void aSelectionAnotherProgramShrinksLeavesTheViewWhereItIs_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("removed");
        for (const auto& [mode, name] : {std::pair{ViewMode::details, "details"}, std::pair{ViewMode::list, "list"},
                                         std::pair{ViewMode::largeIcons, "icons"}}) {
            QTest::addRow("%s, the cursor's item", name) << int(mode) << u"file006.dat"_s;
            QTest::addRow("%s, the other item", name) << int(mode) << u"file005.dat"_s;
        }
    }

    void aSelectionAnotherProgramShrinksLeavesTheViewWhereItIs()
    {
        QFETCH(int, mode);
        QFETCH(QString, removed);
        Listed listed(numberedFiles(300));
        const std::unique_ptr<QAbstractItemView> view = listingView(ViewMode(ViewMode::Value(mode)), listed.state.get());
        show(*view);
        const QString first = listed.path(u"file005.dat"_s);
        const QString second = listed.path(u"file006.dat"_s);
        // A click on row 5 then a Ctrl-click on row 6 selects both and leaves the keyboard cursor
        // on file006.dat.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(5, 0)).center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->visualRect(view->model()->index(6, 0)).center());
        QCOMPARE(listed.state->selection(), (QSet<QString>{first, second}));
        // The list view flows down columns and scrolls sideways.
        QScrollBar* scroll = view->verticalScrollBar()->maximum() > 0 ? view->verticalScrollBar() : view->horizontalScrollBar();
        // Scrolling to the very end means a removed row ahead must change the scroll range.
        scroll->setValue(scroll->maximum());
        const int scrolled = scroll->value();
        QVERIFY(scrolled > 0);

        // The file goes from disk directly, not through the model; waiting for 299 rows confirms
        // the listing noticed.
        QVERIFY(QFile::remove(listed.path(removed)));
        QTRY_COMPARE(view->model()->rowCount(), 299);
        QCOMPARE(listed.state->selection(), QSet<QString>{removed == u"file005.dat"_s ? second : first});
        QTest::qWait(50);
        // At the end, by as much as the row gone took, and no more.
        QCOMPARE(scroll->value(), std::min(scrolled, scroll->maximum()));

        // The same selection chosen by the program is shown.
        listed.state->selectRevealing(listed.state->selection());
        QVERIFY(shownWhole(*view, *listed.state->selection().cbegin()));
        // No reveal is left pending, since the selected row is present and was shown at once.
        QVERIFY(listed.state->pendingReveal().isEmpty());
    }

    // Home and End go to the ends of the list in every view, Shift extending the run from the
    // selected item; with nothing selected the keys start at an end, wherever the keyboard
    // cursor was left. The item the key goes to is scrolled into view.
    void keysMoveTheSelection_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("selected"); // -1: none, after a click on row 5
        // Sixty rows, 0 to 59, with 30 in the middle. Shift+Home selects 0 to 30 and Shift+End 30
        // to 59. From nothing, Down lands on row 0 and Up on row 59.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("first"); // the run selected after the key
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("reached"); // the row the key went to
        for (const auto& [mode, name] : {std::pair{ViewMode::details, "details"}, std::pair{ViewMode::list, "list"},
                                         std::pair{ViewMode::mediumIcons, "icons"}}) {
            QTest::addRow("%s, Home", name) << int(mode) << 30 << int(Qt::Key_Home) << false << 0 << 0 << 0;
            QTest::addRow("%s, End", name) << int(mode) << 30 << int(Qt::Key_End) << false << 59 << 59 << 59;
            QTest::addRow("%s, Shift+Home", name) << int(mode) << 30 << int(Qt::Key_Home) << true << 0 << 30 << 0;
            QTest::addRow("%s, Shift+End", name) << int(mode) << 30 << int(Qt::Key_End) << true << 30 << 59 << 59;
            QTest::addRow("%s, Down from nothing", name) << int(mode) << -1 << int(Qt::Key_Down) << false << 0 << 0 << 0;
            QTest::addRow("%s, Up from nothing", name) << int(mode) << -1 << int(Qt::Key_Up) << false << 59 << 59 << 59;
            QTest::addRow("%s, Shift+Down from nothing", name) << int(mode) << -1 << int(Qt::Key_Down) << true << 0 << 0 << 0;
        }
    }

    void keysMoveTheSelection()
    {
        QFETCH(int, mode);
        QFETCH(int, selected);
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, reached);
        const QStringList names = numberedFiles(60);
        Listed listed(names);
        const std::unique_ptr<QAbstractItemView> view = listingView(ViewMode(ViewMode::Value(mode)), listed.state.get());
        show(*view);
        if (selected < 0) {
            // The click leaves the view's current index on row 5 before the model's selection is
            // cleared. Landing on row 0 or 59 then proves that the key ignored that cursor.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(5, 0)).center());
            QCOMPARE(listed.state->selection(), QSet<QString>{listed.path(names.at(5))});
            listed.state->setSelection({});
        } else {
            listed.state->setSelection({listed.path(names.at(selected))});
        }
        QTest::keyClick(view.get(), Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
        QSet<QString> run;
        for (int i = first; i <= last; ++i)
            run.insert(listed.path(names.at(i)));
        QCOMPARE(listed.state->selection(), run);
        // The row the key reached must also be wholly in view.
        QVERIFY(shownWhole(*view, listed.path(names.at(reached))));
    }

    // The filter hides rows, not selected items: what the window counts, previews and opens
    // keeps them, and they show selected again when the filter lets them back.
    void aSelectedItemTheFilterHidesStaysSelected()
    {
        Listed listed({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
        DetailsView table(listed.state.get());
        show(table);
        const QString beta = listed.path(u"beta"_s);
        const QString alpha = listed.path(u"alpha"_s);
        listed.state->setSelection({beta});
        // alp leaves only alpha listed, yet beta stays selected in the model.
        listed.state->setSearch(u"alp"_s);
        QCOMPARE(table.model()->rowCount(), 1);
        QCOMPARE(listed.state->selection(), QSet<QString>{beta});
        listed.state->setSearch(QString());
        QCOMPARE(listed.state->selection(), QSet<QString>{beta});
        QCOMPARE(table.selectionModel()->selectedRows().size(), 1);
        // Clearing the filter brings beta back at row 1, selected in the view again.
        QCOMPARE(table.selectionModel()->selectedRows().first().row(), 1);

        // A Ctrl-click adds to what the filter hides; a plain click replaces it all.
        listed.state->setSearch(u"alp"_s);
        // With alp set only alpha is at row 0. The first Ctrl-click adds it beside the hidden
        // beta, and the second takes it out again.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCenter(table, 0));
        QCOMPARE(listed.state->selection(), (QSet<QString>{alpha, beta}));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCenter(table, 0));
        QCOMPARE(listed.state->selection(), QSet<QString>{beta});
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowCenter(table, 0));
        QCOMPARE(listed.state->selection(), QSet<QString>{alpha});
    }

    void rightClickLeavesTheTableSelection()
    {
        Listed listed({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        DetailsView table(listed.state.get());
        show(table);
        const QSet<QString> selected{listed.path(u"a"_s), listed.path(u"b"_s)};
        listed.state->setSelection(selected);
        // A right press and release on c leaves a and b selected.
        QTest::mousePress(table.viewport(), Qt::RightButton, {}, rowCenter(table, 2));
        QTest::mouseRelease(table.viewport(), Qt::RightButton, {}, rowCenter(table, 2));
        QCOMPARE(listed.state->selection(), selected);
        // menuIds gives the item under the point when it lies outside the selection, the whole
        // selection when it lies on a selected item, and nothing over the empty space at the
        // bottom.
        QCOMPARE(table.menuIds(rowCenter(table, 2)), QSet<QString>{listed.path(u"c"_s)});
        QCOMPARE(table.menuIds(rowCenter(table, 1)), selected);
        QCOMPARE(table.menuIds(QPoint(10, table.viewport()->height() - 5)), QSet<QString>());
    }

    void tableDragCarriesTheSelectedFilesAsUrls()
    {
        // The space and the hash must survive as part of the local-file URL's path, the hash not
        // becoming a fragment.
        Listed listed({QStringLiteral("a b#1.txt"), QStringLiteral("c.txt")});
        DetailsView table(listed.state.get());
        // Indexes from two rows and different columns, given row 1 first; the URLs come out one
        // per item in row order.
        std::unique_ptr<QMimeData> data(table.model()->mimeData({table.model()->index(1, 0), table.model()->index(0, 2)}));
        QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(listed.path(u"a b#1.txt"_s)),
                                            QUrl::fromLocalFile(listed.path(u"c.txt"_s))}));
    }

    // The drop target reads the URI's bytes as the file's name: one that is not UTF-8 must
    // go out as its own bytes.
    void aDraggedNameThatIsNotUtf8KeepsItsBytes()
    {
        QTemporaryDir dir;
        TestFiles::write(Paths::child(dir.path(), Paths::decoded("caf\xe9.txt")));
        TarrowState state(Place::folder(dir.path()));
        QTRY_COMPARE(state.items().size(), 1);
        DetailsView table(&state);
        std::unique_ptr<QMimeData> data(table.model()->mimeData({table.model()->index(0, 0)}));
        // Built from the path's encoded bytes, percent-encoded with slashes kept, and ended with
        // CRLF as text/uri-list lines are.
        QCOMPARE(data->data(QStringLiteral("text/uri-list")),
                 QByteArray("file://") + Paths::encoded(dir.path()).toPercentEncoding("/") + "/caf%E9.txt\r\n");
        // The file is removed through FileSystem::removeTree on the worker, whose empty result the
        // test checks as success.
        QVERIFY(TestFiles::onWorker([&] { return FileSystem::removeTree(Paths::child(dir.path(), Paths::decoded("caf\xe9.txt"))); }).isEmpty());
    }

    void gridClicksFollowTheClickRule()
    {
        QStringList names;
        for (int i = 1; i <= 9; ++i)
            names.append(QStringLiteral("f%1").arg(i));
        Listed listed(names);
        IconsView view(listed.state.get(), 48);
        show(view);
        auto click = [&](int row, Qt::KeyboardModifiers modifiers = {}) {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                              view.visualRect(view.model()->index(row, 0)).center());
        };
        auto run = [&](int from, int to) {
            QSet<QString> set;
            for (int i = from; i <= to; ++i)
                set.insert(listed.path(names.at(i)));
            return set;
        };
        // Nine files f1 to f9; row i is names.at(i).
        click(5, Qt::ShiftModifier); // no anchor yet: the item alone
        QCOMPARE(listed.state->selection(), run(5, 5));
        click(2);
        // The plain click on 2 sets the anchor, so Shift on 6 gives 2 to 6.
        click(6, Qt::ShiftModifier);
        QCOMPARE(listed.state->selection(), run(2, 6));
        // Empty space clears the selection and keeps the anchor.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(view.viewport()->width() - 3, view.viewport()->height() - 3));
        QVERIFY(listed.state->selection().isEmpty());
        // The run starts at 6, the last item Shift-clicked, not at 2: a Shift-click moves the
        // anchor to the item clicked.
        click(8, Qt::ShiftModifier);
        QCOMPARE(listed.state->selection(), run(6, 8));
        // Ctrl-click toggles 7 out of the run and leaves 6 and 8.
        click(7, Qt::ControlModifier);
        QCOMPARE(listed.state->selection(), run(6, 8) - run(7, 7));
    }

    void gridRightClickAndDragTakeOneItem()
    {
        Listed listed({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        ListView view(listed.state.get(), 24);
        show(view);
        const QSet<QString> selected{listed.path(u"a"_s), listed.path(u"b"_s)};
        listed.state->setSelection(selected);
        const QPoint c = view.visualRect(view.model()->index(2, 0)).center();
        QTest::mousePress(view.viewport(), Qt::RightButton, {}, c);
        QTest::mouseRelease(view.viewport(), Qt::RightButton, {}, c);
        QCOMPARE(listed.state->selection(), selected);
        QCOMPARE(view.menuIds(c), QSet<QString>{listed.path(u"c"_s)});
        QCOMPARE(view.menuIds(view.visualRect(view.model()->index(0, 0)).center()), selected);
        // The drag of row 2 carries only c, though a and b are selected.
        std::unique_ptr<QMimeData> data(view.model()->mimeData({view.model()->index(2, 0)}));
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(listed.path(u"c"_s))});
    }

    // The click rule waits for the release, so pressing on one item of a selection (the start
    // of a drag) keeps the others selected; a release elsewhere is no click at all.
    void gridSelectsOnRelease_data()
    {
        QTest::addColumn<bool>("icons");
        QTest::newRow("list") << false;
        QTest::newRow("icons") << true;
    }

    void gridSelectsOnRelease()
    {
        QFETCH(bool, icons);
        Listed listed({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        std::unique_ptr<QAbstractItemView> view;
        if (icons)
            view = std::make_unique<IconsView>(listed.state.get(), 48);
        else
            view = std::make_unique<ListView>(listed.state.get(), 24);
        show(*view);
        auto centre = [&](int row) { return view->visualRect(view->model()->index(row, 0)).center(); };
        const QSet<QString> selected{listed.path(u"a"_s), listed.path(u"b"_s)};
        listed.state->setSelection(selected);

        // Press on a and release on c: neither step changes the selection.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre(0));
        QCOMPARE(listed.state->selection(), selected);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre(2));
        QCOMPARE(listed.state->selection(), selected);

        // Press and release on b is a click, which replaces the selection with b alone.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre(1));
        QCOMPARE(listed.state->selection(), selected);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre(1));
        QCOMPARE(listed.state->selection(), QSet<QString>{listed.path(u"b"_s)});
    }

    // Clicking another item while a rename is open commits the rename first; the clicked item
    // ends selected. Clicking the renamed item's own cell keeps it selected under its new name.
    void clickEndingARenameSelectsTheClickedItem_data()
    {
        QTest::addColumn<int>("clickedRow");
        QTest::addColumn<QString>("selected");
        QTest::newRow("another item") << 1 << QStringLiteral("b.txt");
        QTest::newRow("the renamed item") << 0 << QStringLiteral("renamed.txt");
    }

    void clickEndingARenameSelectsTheClickedItem()
    {
        QFETCH(int, clickedRow);
        QFETCH(QString, selected);
        Listed listed({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        ListView view(listed.state.get(), 24);
        show(view);
        listed.state->setSelection({listed.path(u"a.txt"_s)});
        listed.state->startRename();
        QVERIFY(listed.state->renaming().has_value());
        // The draft holds the new name, which is committed only when the rename ends.
        listed.state->inPlaceRename().setRenameDraft(QStringLiteral("renamed.txt"));
        // Beside the name, where no editor stands.
        const QRect cell = view.visualRect(view.model()->index(clickedRow, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 3, cell.center().y()));
        // The click itself ended the rename, before the selection is checked.
        QVERIFY(!listed.state->renaming().has_value());
        QVERIFY(jobsEnded());
        QVERIFY(QFile::exists(listed.path(u"renamed.txt"_s)));
        QCOMPARE(listed.state->selection(), QSet<QString>{listed.path(selected)});
        // renamed.txt now sorts after b.txt, so the selection must follow the item's id, not its
        // old row.
        QTRY_COMPARE(listed.shownNames(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("renamed.txt")}));
        QCOMPARE(listed.state->selection(), QSet<QString>{listed.path(selected)});
    }

    void listFlowsDownColumnsOfTheComputedRows()
    {
        QStringList names;
        for (int i = 0; i < 30; ++i)
            names.append(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')));
        Listed listed(names);
        ListView view(listed.state.get(), 24);
        show(view);
        // rows() gives how many cells fit the viewport height at size 24; the cell at that index
        // tops the second column.
        const int rows = ListView::rows(view.viewport()->height(), 24);
        const QRect first = view.visualRect(view.model()->index(0, 0));
        const QRect below = view.visualRect(view.model()->index(1, 0));
        const QRect nextColumn = view.visualRect(view.model()->index(rows, 0));
        // The grid's layout constants: the first cell at 10, 10, the next row 24 + 2 below, the
        // next column 250 + 18 to the right.
        QCOMPARE(first.topLeft(), QPoint(10, 10));
        QCOMPARE(below.top(), first.top() + 24 + 2);
        QCOMPARE(nextColumn.left(), first.left() + 250 + 18);
        QCOMPARE(nextColumn.top(), first.top());
        QCOMPARE(view.indexAt(below.center()).row(), 1);
    }

    // Only drawn file tiles ask, at the tile's size; a folder named like an image never does.
    void tilesAskForThumbnailsOfFilesOnly()
    {
        Listed listed({}, {QStringLiteral("album.png")});
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // photo.png is written after Listed has settled, so the reload is needed before both items
        // are listed.
        QVERIFY(picture.save(listed.path(QStringLiteral("photo.png"))));
        listed.state->reload();
        QTRY_COMPARE(listed.state->items().size(), 2);

        QMutex lock;
        QList<QPair<QString, int>> asked;
        // asked is only touched under lock, here and when it is read below; every request is
        // recorded and answered with the blue picture.
        Thumbnails::setGeneratorForTesting([&](const QString& path, int pixels) -> std::optional<QImage> {
            QMutexLocker locked(&lock);
            asked.append({path, pixels});
            return picture;
        });
        IconsView view(listed.state.get(), 72);
        show(view);
        QTRY_VERIFY(Thumbnails::cached(listed.path(QStringLiteral("photo.png")), 72).has_value());
        // The generator is cleared before asserting, so no later request reaches the locals it
        // captured by reference.
        Thumbnails::setGeneratorForTesting({});
        QMutexLocker locked(&lock);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first, listed.path(QStringLiteral("photo.png")));
        // The size asked for is the tile size times the thumbnail scale, rounded: at scale 2 a 72
        // tile asks for 144.
        QCOMPARE(asked.first().second, qRound(72 * Thumbnails::scale()));
    }

    // Drops go to the drop handler with the window's model, wherever they land; the search
    // table takes none, and without a handler no view takes any.
    void dropsGoThroughTheHandler()
    {
        Listed listed({QStringLiteral("a")}, {QStringLiteral("sub")});
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/dropped.txt"))});
        // A drop counts only when both the enter and the drop are accepted and its action ends up
        // as copy.
        auto drop = [&](QAbstractItemView& view) {
            const QPoint onSubfolder = view.visualRect(view.model()->index(0, 0)).center();
            // A drop reaches only the widget that accepted the drag's entry.
            QDragEnterEvent enter(onSubfolder, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(view.viewport(), &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent event(onSubfolder, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(view.viewport(), &event);
            return event.isAccepted() && event.dropAction() == Qt::CopyAction;
        };
        ListView list(listed.state.get(), 24);
        DetailsView table(listed.state.get());
        SearchDetailsView search(listed.state.get());
        show(list);
        show(table);
        show(search);
        // With no handler connected, the list refuses the drop.
        QVERIFY(!drop(list));

        QList<QList<QUrl>> handled;
        // Records the URLs and marks the drop as an accepted copy, which is what the drop lambda
        // checks.
        const auto take = [&handled](QDropEvent* event) {
            handled.append(event->mimeData()->urls());
            event->setDropAction(Qt::CopyAction);
            event->accept();
        };
        connect(&list, &ListView::filesDropped, this, take);
        connect(&table, &DetailsView::filesDropped, this, take);
        connect(&search, &SearchDetailsView::filesDropped, this, take);
        QVERIFY(drop(list));
        QVERIFY(drop(table));
        QVERIFY(!drop(search));
        // Only the list and the table reached the handler, each with the dropped URL.
        QCOMPARE(handled.size(), 2);
        QCOMPARE(handled.first(), data.urls());
    }

    // A click on the name of the only selected item, a while after it was selected, reaches
    // the model, which starts the rename once no double click followed; a click beside the
    // name (on the icon) does not.
    void slowClickOnTheNameStartsARename()
    {
        Listed listed({QStringLiteral("notes.txt")});
        ListView view(listed.state.get(), 24);
        show(view);
        const QString id = listed.path(u"notes.txt"_s);
        listed.state->setSelection({id});
        // Five seconds on, the selection has settled.
        listed.state->inPlaceRename().setClock([] { return QDateTime::currentDateTime().addSecs(5); });
        const QRect cell = view.visualRect(view.model()->index(0, 0));

        // At 12 pixels in, the click lands on the icon, not the name, so no rename is pending.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 12, cell.center().y()));
        QVERIFY(!listed.state->inPlaceRename().pendingRename());
        // At 40 pixels in, the click is on the name of the only selected item, so a rename is
        // pending and not cancelled.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 40, cell.center().y()));
        QVERIFY(listed.state->inPlaceRename().pendingRename() && !listed.state->inPlaceRename().pendingRename()->isCancelled());
        QCOMPARE(listed.state->selection(), QSet<QString>{id});
        // The rename starts only after the pending one runs, so QTRY waits for it.
        QTRY_VERIFY(listed.state->renaming().has_value());
        QCOMPARE(listed.state->renaming()->id, id);
    }

    void doubleClickOpensAFolder()
    {
        Listed listed({QStringLiteral("a.txt")}, {QStringLiteral("sub")});
        ListView view(listed.state.get(), 24);
        show(view);
        // Row 0 is sub even though a.txt comes first by name, so folders list before files; the
        // double click enters it.
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(0, 0)).center());
        QCOMPARE(listed.state->place(), Place::folder(listed.path(u"sub"_s)));
    }
};

PELMORA_WIDGETS_TEST_MAIN(TestFolderViews)
#include "tst_folderviews.moc"
