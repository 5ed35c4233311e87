/*
 * Tests the sidebar built over a TarrowState: its rows and their order, which rows are highlighted
 * for the place shown, clicks, and how drags and drops reorder or add pinned folders. Pins live in
 * the Settings value "Tarrow.quickAccess" and are read back through Places::quickAccess, so tests
 * set pins by writing that value and check results by reading the list. Folders A to E, B/inner
 * and a file notes.txt are made once under a temporary root, with the root volume and E marked as
 * mounted, and every test starts from A to D pinned. Drops go straight into the handler through a
 * subclass, and an application-wide filter copies the data of the drags the sidebar starts.
 */
#include <QApplication>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/Sidebar.h"
#include "app/SidebarRow.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Volumes.h"

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QDrag>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {
// One listed row: its text and whether its SelectedRole data marks it highlighted.
struct Row {
    QString title;
    bool selected = false;
};

// Every row in list order, header and separator rows included.
QList<Row> rows(const Sidebar& sidebar)
{
    QList<Row> result;
    for (int i = 0; i < sidebar.count(); ++i) {
        const QListWidgetItem* item = sidebar.item(i);
        result.append({item->text(), item->data(SidebarRow::SelectedRole).toBool()});
    }
    return result;
}

QStringList titles(const Sidebar& sidebar)
{
    QStringList result;
    for (const Row& row : rows(sidebar))
        result.append(row.title);
    return result;
}

// Titles of highlighted rows, in list order; one title can appear twice when a folder is both
// pinned and mounted.
QStringList highlighted(const Sidebar& sidebar)
{
    QStringList result;
    for (const Row& row : rows(sidebar)) {
        if (row.selected)
            result.append(row.title);
    }
    return result;
}

// First row with this exact text, so for "E" it is the pinned row above the volume row; nullptr
// when none, which tests use to see a row go.
QListWidgetItem* rowTitled(const Sidebar& sidebar, const QString& title)
{
    for (int i = 0; i < sidebar.count(); ++i) {
        if (sidebar.item(i)->text() == title)
            return sidebar.item(i);
    }
    return nullptr;
}

// The toolkit hands a drop only to the widget that accepted the drag before it; a test drops
// straight into the handler.
class DroppableSidebar : public Sidebar {
public:
    using Sidebar::Sidebar;
    using Sidebar::dropEvent;
};

// What the drags started meanwhile carried. This platform ends every drag at once and lets the
// drag object go at the next turn of the event loop; its data is copied just before.
class DragWatch : public QObject {
public:
    // Installed on the application, so it sees the deferred deletion of every object, drags
    // included, until it is destroyed.
    DragWatch() { QCoreApplication::instance()->installEventFilter(this); }
    QList<QByteArray> pinnedOffsets;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The drag's deferred deletion is the last moment its data can be read.
        if (event->type() == QEvent::DeferredDelete) {
            // Other objects and drags without data are skipped; a drag lacking the pinned-row
            // format adds an empty array.
            if (const auto* drag = qobject_cast<QDrag*>(object); drag && drag->mimeData())
                pinnedOffsets.append(drag->mimeData()->data(Sidebar::pinnedRowFormat()));
        }
        // Never consumes the event, so the drag is still deleted.
        return false;
    }
};

void drop(DroppableSidebar& sidebar, QMimeData* data, const QPoint& pos)
{
    // Offers copy, move and link with the left button and no modifiers, at `pos` in the sidebar's
    // coordinates; the caller keeps ownership of `data`.
    QDropEvent event(QPointF(pos), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    sidebar.dropEvent(&event);
}
} // namespace

class SidebarTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Path of `name` under the temporary root; a name such as "B/inner" gives a nested folder.
    QString folder(const QString& name) const { return Paths::child(m_root.path(), name); }
    // The last part of each pinned path, in pinned order.
    QStringList pinnedNames() const
    {
        QStringList names;
        for (const QString& path : Places::quickAccess())
            names.append(Paths::fileName(path));
        return names;
    }
    void pin(const QStringList& names) const
    {
        QStringList paths;
        for (const QString& name : names)
            paths.append(folder(name));
        // Writes the pins straight to the settings, replacing whatever the last test left.
        Settings::setValue(u"Tarrow.quickAccess"_s, paths);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Lang::setPreferredLanguagesForTesting(QStringList{u"pt-BR"_s});
        for (const QString& name : {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"B/inner"_s})
            QVERIFY(QDir().mkpath(folder(name)));
        TestFiles::write(folder(u"notes.txt"_s));
        // The root volume and folder E count as mounted, so E has a row in both the pinned and the
        // volume sections.
        Volumes::setMountedForTesting(QStringList{u"/"_s, folder(u"E"_s)});
    }

    // Resets the pins before each test, so one test's reordering does not reach the next.
    void init() { pin({u"A"_s, u"B"_s, u"C"_s, u"D"_s}); }

    void rowOrderAndHighlight_data()
    {
        QTest::addColumn<QString>("place"); // a folder name, or a page
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("home") << u"home"_s << QStringList{u"Início"_s};
        QTest::newRow("gallery") << u"gallery"_s << QStringList{u"Galeria"_s};
        QTest::newRow("this computer") << u"thisPC"_s << QStringList{u"Este Computador"_s};
        QTest::newRow("pinned folder") << u"B"_s << QStringList{u"B"_s};
        // Only the exact place is highlighted: a folder below a pin, or a search within one,
        // highlights nothing.
        QTest::newRow("below a pinned folder") << u"B/inner"_s << QStringList{};
        QTest::newRow("search of a pinned folder") << u"search"_s << QStringList{};
        // Pinned and mounted: both rows show it.
        QTest::newRow("pinned volume") << u"E"_s << QStringList{u"E"_s, u"E"_s};
    }

    void rowOrderAndHighlight()
    {
        QFETCH(QString, place);
        QFETCH(QStringList, expected);
        // Pins E too, so the mounted E is listed twice.
        pin({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s});
        Place shown = Place::home();
        if (place == u"gallery"_s)
            shown = Place::gallery();
        else if (place == u"thisPC"_s)
            shown = Place::thisPC();
        else if (place == u"search"_s)
            shown = Place::search(u"x"_s, folder(u"B"_s));
        else if (place != u"home"_s)
            shown = Place::folder(folder(place));
        // The sidebar is built on home and the place changes afterwards, so the highlight must
        // follow the change.
        TarrowState state(Place::home());
        Sidebar sidebar(&state);
        state.setPlace(shown);
        QTRY_COMPARE(highlighted(sidebar), expected);
        // No cloud folders here: home, gallery, the pins, this computer, the volumes.
        QCOMPARE(titles(sidebar), (QStringList{u"Início"_s, u"Galeria"_s, u"Fixados"_s, u"A"_s, u"B"_s, u"C"_s,
                                               u"D"_s, u"E"_s, QString(), u"Este Computador"_s, Places::volumeName(u"/"_s),
                                               u"E"_s}));
        // The last row, the mounted E, is indented by 12.
        QCOMPARE(sidebar.item(sidebar.count() - 1)->data(SidebarRow::IndentRole).toInt(), 12);
    }

    void clickGoesToTheRowsPlace()
    {
        TarrowState state(Place::home());
        Sidebar sidebar(&state);
        sidebar.resize(230, 600);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        // Anywhere on the row, its empty middle included.
        const QRect row = sidebar.visualItemRect(rowTitled(sidebar, u"C"_s));
        // Clicks 20 pixels inside the row's right edge, away from its text.
        QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, QPoint(row.right() - 20, row.center().y()));
        // The place changes before the click returns; the highlight may come a turn later.
        QCOMPARE(state.place(), Place::folder(folder(u"C"_s)));
        QTRY_COMPARE(highlighted(sidebar), QStringList{u"C"_s});
    }

    void reorderByDragging_data()
    {
        // Place of the dragged row in the pinned list, counted from 0 and carried as decimal text.
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("onto");
        QTest::addColumn<bool>("lowerHalf");
        QTest::addColumn<QStringList>("expected");
        // A dropped on the upper half of C goes right before C: A leaves the front, leaving B, A,
        // C, D.
        QTest::newRow("A above C") << 0 << u"C"_s << false << QStringList{u"B"_s, u"A"_s, u"C"_s, u"D"_s};
        QTest::newRow("C above A") << 2 << u"A"_s << false << QStringList{u"C"_s, u"A"_s, u"B"_s, u"D"_s};
        QTest::newRow("A below D") << 0 << u"D"_s << true << QStringList{u"B"_s, u"C"_s, u"D"_s, u"A"_s};
        // A drop on the section's header puts the pin first; a drop outside the section changes
        // nothing.
        QTest::newRow("D onto the header") << 3 << u"Fixados"_s << false << QStringList{u"D"_s, u"A"_s, u"B"_s, u"C"_s};
        QTest::newRow("outside the section") << 0 << u"Galeria"_s << false << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s};
    }

    void reorderByDragging()
    {
        QFETCH(int, from);
        QFETCH(QString, onto);
        QFETCH(bool, lowerHalf);
        QFETCH(QStringList, expected);
        TarrowState state(Place::home());
        DroppableSidebar sidebar(&state);
        sidebar.resize(230, 600);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        const QRect target = sidebar.visualItemRect(rowTitled(sidebar, onto));
        auto* data = new QMimeData;
        data->setData(Sidebar::pinnedRowFormat(), QByteArray::number(from));
        // Two pixels inside the row's top or bottom edge picks its upper or lower half.
        drop(sidebar, data, QPoint(20, lowerHalf ? target.bottom() - 2 : target.top() + 2));
        delete data;
        QCOMPARE(pinnedNames(), expected);
    }

    // A pinned row starts its drag from a press and a move, as the user drags it, carrying its
    // place in the pinned list; dropped on the upper half of the first pinned row it moves there.
    void aPinnedRowDragsFromAPressAndMoves()
    {
        TarrowState state(Place::home());
        DroppableSidebar sidebar(&state);
        sidebar.resize(230, 600);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        // The press and move go to the window, as a real mouse would, so the sidebar's own drag
        // start runs.
        QWindow* window = sidebar.windowHandle();
        // Item rectangles are in the viewport's coordinates; adding the viewport's offset gives
        // the sidebar's, which are the window's, as the sidebar is the window.
        const QPoint viewport = sidebar.viewport()->mapTo(&sidebar, QPoint());
        const QPoint from = sidebar.visualItemRect(rowTitled(sidebar, u"C"_s)).center() + viewport;
        DragWatch drags;
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        // Upwards by more than the start distance, so the move starts a drag.
        QTest::mouseMove(window, from - QPoint(0, QApplication::startDragDistance() + 4));
        // C is the third pin, so its drag carries "2".
        QTRY_COMPARE(drags.pinnedOffsets, QList<QByteArray>{"2"});
        auto* data = new QMimeData;
        data->setData(Sidebar::pinnedRowFormat(), drags.pinnedOffsets.first());
        const QRect onto = sidebar.visualItemRect(rowTitled(sidebar, u"A"_s));
        // Three pixels below A's top is its upper half, so C goes before A.
        drop(sidebar, data, QPoint(40, onto.top() + 3));
        delete data;
        QCOMPARE(pinnedNames(), (QStringList{u"C"_s, u"A"_s, u"B"_s, u"D"_s}));
    }

    // Dropped items are pinned at the drop's place, folders only.
    void droppedFoldersArePinned()
    {
        TarrowState state(Place::home());
        DroppableSidebar sidebar(&state);
        sidebar.resize(230, 600);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        // Upper half of B, so the dropped folders go where B was: E, then inner, before B, with
        // notes.txt left out as a file, giving A, E, inner, B, C, D.
        const QRect second = sidebar.visualItemRect(rowTitled(sidebar, u"B"_s));
        QMimeData data;
        data.setUrls({Paths::toUrl(folder(u"E"_s)), Paths::toUrl(folder(u"notes.txt"_s)), Paths::toUrl(folder(u"B/inner"_s))});
        drop(sidebar, &data, QPoint(20, second.top() + 2));
        QTRY_COMPARE(pinnedNames(), (QStringList{u"A"_s, u"E"_s, u"inner"_s, u"B"_s, u"C"_s, u"D"_s}));
        // The sidebar shows the new pin at a later turn of the loop.
        QTRY_VERIFY(rowTitled(sidebar, u"inner"_s));
    }

    void unpinShowsInEveryWindow()
    {
        // Two states and two sidebars stand for two windows sharing the one pinned list.
        TarrowState first(Place::home());
        TarrowState second(Place::folder(folder(u"A"_s)));
        Sidebar one(&first);
        Sidebar two(&second);
        const int version = two.pinsVersion();
        QVERIFY(rowTitled(two, u"C"_s));
        // C is pinned, so toggling unpins it, and both sidebars drop its row.
        Places::togglePin(folder(u"C"_s));
        QTRY_VERIFY(!rowTitled(one, u"C"_s));
        QTRY_VERIFY(!rowTitled(two, u"C"_s));
        // One change raises the version by exactly one.
        QCOMPARE(two.pinsVersion(), version + 1);
    }
};

PELMORA_WIDGETS_TEST_MAIN(SidebarTest)
#include "tst_sidebar.moc"
