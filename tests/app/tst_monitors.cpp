/*
 * Tests that an application-wide input monitor turns keys and Ctrl-held wheel turns in a browser
 * window into actions, and leaves all other input to the widgets. A probe filter sits behind the
 * monitors and records whether an event still reached a widget, so the key and wheel helpers
 * report whether the monitors swallowed it. Opening files and showing properties are routed into
 * lists, and effectSeen reads those lists, the window state and the disk to name what the last key
 * did. Each test opens a fresh window on a temporary folder, moves into its "sub" folder, and
 * cleanup closes every window and removes the files.
 */
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/BrowserWindow.h"
#include "app/InputMonitors.h"
#include "app/TarrowWindows.h"
#include "inspect/PreviewPanel.h"
#include "model/Hooks.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>
#include <QTableView>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// Notes whether an input event reached a widget, that is, whether the monitors let it through.
class DeliveryProbe : public QObject {
public:
    // Set by the filter and reset by sendKey and wheel before each send, so it only ever describes
    // the latest event.
    bool reached = false;

protected:
    // Events sent to the QWindow handle are not counted, because that handle is not a widget; only
    // the widget Qt forwards the event to counts. Returning false lets every event go on
    // unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched->isWidgetType() && (type == QEvent::KeyPress || type == QEvent::Wheel))
            reached = true;
        return false;
    }
};

// What stands between the key and the browser view in keyTable: nothing, a focused line edit, a
// modal dialog or an open popup menu.
enum class Obstacle { none, textField, modalDialog, popupMenu };

} // namespace

// Needed so the Obstacle column can be declared with addColumn and read back with QFETCH.
Q_DECLARE_METATYPE(Obstacle)

class MonitorsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the preferred language for the whole run, since initTestCase runs once before
        // every test.
        Lang::setPreferredLanguagesForTesting(QStringList{u"pt-BR"_s});
        // Filters run newest first: the counter sees what the monitors passed on.
        qApp->installEventFilter(&m_probe);
        qApp->installEventFilter(&m_monitors);
        // Opening a file records its path instead of starting a program; effectSeen reads the list
        // to report "opened".
        Workspace::setLauncherForTesting([this](const QString& path, const QString&) { m_launched.append(path); });
        // Showing properties records the path list it was given, which effectSeen compares with
        // the current place's URL.
        Hooks::showProperties = [this](const QStringList& paths) { m_properties.append(paths); };
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        // An inner folder and two empty files, so "sub" lists exactly the three items that the
        // wait below expects.
        TestFiles::createFiles(m_dir.path(), {{u"sub/inner/"_s}, {u"sub/a.txt"_s, {}}, {u"sub/b.txt"_s, {}}});
        m_launched.clear();
        m_properties.clear();
        // The window starts at the folder's root, so moving into "sub" leaves the root in the
        // history for Back and as the parent for Up.
        m_window = TarrowWindows::shared().openWindow(Place::folder(Paths::canonical(m_dir.path())));
        QVERIFY(QTest::qWaitForWindowActive(m_window->window()));
        QTRY_VERIFY(!state()->loading());
        state()->go(Place::folder(path(u"sub"_s)));
        QTRY_VERIFY(!state()->loading() && state()->items().size() == 3);
        // A plain turn of the wheel leaves nothing gathered towards a zoom step.
        wheel(false, QPoint(0, 120), {});
    }

    void cleanup()
    {
        // Closes every top-level widget, including any dialog, menu or preview panel a test left
        // open.
        for (QWidget* window : QApplication::topLevelWidgets())
            window->close();
        QTRY_VERIFY(TarrowWindows::shared().windows().isEmpty());
        // Runs the deferred deletions of closed windows now, so the next init starts without
        // objects from the previous test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Removes whatever the test left on disk, including a trashed or renamed file, before init
        // creates the files again.
        QDir(m_dir.path()).removeRecursively();
    }

    // Each row gives a key with its modifiers, whether a.txt is selected, the obstacle, the effect
    // name effectSeen must return, and whether the monitors consume the key; an empty effect means
    // nothing observable happened.
    void keyTable_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<QString>("effect");
        QTest::addColumn<bool>("swallowed");

        const Qt::KeyboardModifiers none;
        const Obstacle free = Obstacle::none;
        QTest::newRow("Return opens the selection") << int(Qt::Key_Return) << none << true << free << u"opened"_s << true;
        QTest::newRow("keypad Enter opens it too") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << free << u"opened"_s << true;
        // With nothing selected Return is passed on to the view, unlike Space further down, which
        // is consumed even when there is nothing to preview.
        QTest::newRow("Return with nothing selected") << int(Qt::Key_Return) << none << false << free << u""_s << false;
        // Nothing is selected here, so the properties shown are those of the current folder, as
        // effectSeen checks.
        QTest::newRow("Alt+Return shows properties") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << false << free << u"properties"_s << true;
        QTest::newRow("Backspace goes back") << int(Qt::Key_Backspace) << none << true << free << u"back"_s << true;
        QTest::newRow("Ctrl+Backspace trashes") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << free << u"trashed"_s << true;
        QTest::newRow("Ctrl+Shift+Backspace asks") << int(Qt::Key_Backspace) << (Qt::ControlModifier | Qt::ShiftModifier) << true << free << u"confirm"_s << true;
        QTest::newRow("Delete trashes") << int(Qt::Key_Delete) << none << true << free << u"trashed"_s << true;
        QTest::newRow("Ctrl+Delete trashes") << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << free << u"trashed"_s << true;
        QTest::newRow("Shift+Delete asks") << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << free << u"confirm"_s << true;
        QTest::newRow("F2 renames") << int(Qt::Key_F2) << none << true << free << u"rename"_s << true;
        QTest::newRow("Ctrl+Up goes up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << free << u"up"_s << true;
        QTest::newRow("Up is the view's own") << int(Qt::Key_Up) << none << true << free << u""_s << false;
        QTest::newRow("a letter is the view's own") << int(Qt::Key_A) << none << true << free << u""_s << false;
        QTest::newRow("Space previews the selection") << int(Qt::Key_Space) << none << true << free << u"preview"_s << true;
        QTest::newRow("Space with nothing selected") << int(Qt::Key_Space) << none << false << free << u""_s << true;
        QTest::newRow("Ctrl+Space is the view's own") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << free << u""_s << false;
        QTest::newRow("Space in a text field") << int(Qt::Key_Space) << none << true << Obstacle::textField << u""_s << false;
        QTest::newRow("Backspace in a text field") << int(Qt::Key_Backspace) << none << true << Obstacle::textField << u""_s << false;
        QTest::newRow("Return in a text field") << int(Qt::Key_Return) << none << true << Obstacle::textField << u""_s << false;
        QTest::newRow("Delete in a text field") << int(Qt::Key_Delete) << none << true << Obstacle::textField << u""_s << false;
        QTest::newRow("Return under a modal dialog") << int(Qt::Key_Return) << none << true << Obstacle::modalDialog << u""_s << false;
        QTest::newRow("Delete under a modal dialog") << int(Qt::Key_Delete) << none << true << Obstacle::modalDialog << u""_s << false;
        QTest::newRow("Return with a menu open") << int(Qt::Key_Return) << none << true << Obstacle::popupMenu << u""_s << false;
        QTest::newRow("Delete with a menu open") << int(Qt::Key_Delete) << none << true << Obstacle::popupMenu << u""_s << false;
    }

    // Sends one key with the chosen obstacle in place, then checks the effect and, where
    // meaningful, whether the key was consumed.
    void keyTable()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, selected);
        QFETCH(Obstacle, obstacle);
        QFETCH(QString, effect);
        QFETCH(bool, swallowed);
        if (selected)
            state()->setSelection({path(u"sub/a.txt"_s)});

        // Owns the dialog or menu so they are destroyed right after the key; the line edit is a
        // child of the window and goes with it.
        std::unique_ptr<QWidget> blocker;
        if (obstacle == Obstacle::textField) {
            auto* field = new QLineEdit(m_window);
            field->show();
            field->setFocus();
            // Polls until the line edit really has focus, so the key is delivered to it and not to
            // the view.
            QTRY_COMPARE(QApplication::focusWidget(), field);
        } else if (obstacle == Obstacle::modalDialog) {
            auto* dialog = new QDialog(m_window->window());
            dialog->setModal(true);
            dialog->show();
            blocker.reset(dialog);
            // Polls until the dialog is the active modal widget, which is what makes the main
            // window blocked.
            QTRY_VERIFY(QApplication::activeModalWidget());
        } else if (obstacle == Obstacle::popupMenu) {
            auto* menu = new QMenu;
            menu->addAction(u"Abrir"_s);
            // The geometry of a top-level widget is in screen coordinates, so its centre is a
            // valid global position for popup.
            menu->popup(m_window->window()->geometry().center());
            blocker.reset(menu);
            QTRY_VERIFY(QApplication::activePopupWidget());
        }

        const bool delivered = sendKey(key, modifiers);
        // The dialog or menu goes away before the effect is checked, so the window is no longer
        // blocked while effectSeen is polled.
        blocker.reset();

        // Polls until the effect matches or the timeout runs out, so an action that completes
        // after the key has returned is still seen.
        QTRY_COMPARE(effectSeen(), effect);
        // A blocked window hands nothing on, so only there is delivery a sign of passing.
        if (obstacle == Obstacle::none || obstacle == Obstacle::textField)
            QCOMPARE(!delivered, swallowed);
    }

    // Space closes the open panel also when the panel is the key window.
    void spaceAndThePanel()
    {
        // With a.txt selected the first Space is consumed by the monitors and shows the preview
        // panel.
        state()->setSelection({path(u"sub/a.txt"_s)});
        QVERIFY(!sendKey(Qt::Key_Space));
        QVERIFY(PreviewPanel::shared().isVisible());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        // This second Space goes to the panel's own window handle, not to the browser window.
        QCoreApplication::sendEvent(PreviewPanel::shared().windowHandle(), &press);
        QVERIFY(!PreviewPanel::shared().isVisible());
    }

    // While an item's name is being edited, the keys are the editor's.
    void keysGoToTheNameEditor()
    {
        // F2 starts renaming a.txt, and its line editor takes focus.
        state()->setSelection({path(u"sub/a.txt"_s)});
        sendKey(Qt::Key_F2);
        QVERIFY(state()->renaming());
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        // Each of these keys would otherwise trash the file, go back or restart renaming; the
        // checks below show that none of that happened.
        for (const int key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_F2})
            sendKey(key);
        QVERIFY(QFileInfo::exists(path(u"sub/a.txt"_s)));
        QCOMPARE(state()->place(), Place::folder(path(u"sub"_s)));
        QVERIFY(state()->renaming());
    }

    // Rows give the clicked column, whether the clicked row is the only selection, a double click,
    // a click below the last row, and whether renaming must start.
    void clickRule_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("onlySelected");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<bool>("belowTheRows");
        QTest::addColumn<bool>("renames");

        QTest::newRow("the name of the only selected row") << 0 << true << false << false << true;
        QTest::newRow("its size column") << 2 << true << false << false << false;
        QTest::newRow("one of two selected rows") << 0 << false << false << false << false;
        QTest::newRow("a double click") << 0 << true << true << false << false;
        QTest::newRow("below the last row") << 0 << true << false << true << false;
    }

    void clickRule()
    {
        QFETCH(int, column);
        QFETCH(bool, onlySelected);
        QFETCH(bool, doubleClick);
        QFETCH(bool, belowTheRows);
        QFETCH(bool, renames);
        QTableView* table = m_window->findChild<QTableView*>();
        QVERIFY(table);
        // Row 1 of the table is clicked below, and it is taken to show this same second visible
        // item; the second selection adds the third item.
        const QString clicked = state()->visibleItems().at(1).id;
        state()->setSelection(onlySelected ? QSet<QString>{clicked} : QSet<QString>{clicked, state()->visibleItems().at(2).id});
        // Five seconds on, the selection has settled.
        state()->inPlaceRename().setClock([] { return QDateTime::currentDateTime().addSecs(5); });

        // visualRect is in viewport coordinates; moving down three row heights from row 1 lands
        // below the third and last row.
        QRect cell = table->visualRect(table->model()->index(1, column));
        if (belowTheRows)
            cell.translate(0, 3 * cell.height());
        // The cell's left part: the name's text begins there.
        const QPoint at = table->viewport()->mapTo(m_window->window(), QPoint(cell.left() + 30, cell.center().y()));
        // The click goes to the top-level QWindow, so it passes through the application filters
        // like real input, with the point mapped to the top-level widget's coordinates.
        QWindow* window = m_window->window()->windowHandle();
        if (doubleClick)
            QTest::mouseDClick(window, Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(window, Qt::LeftButton, {}, at);

        if (renames) {
            QTRY_VERIFY(state()->renaming());
            QCOMPARE(state()->renaming()->id, clicked);
        } else {
            // Waits past the double-click interval with a margin, so a rename that waits to rule
            // out a double click would have begun by now.
            QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
            QVERIFY(!state()->renaming());
        }
    }

    // One notch is 120 units of angle delta. The rows show that three notches or thirty pixels of
    // precise scrolling, gathered only while Ctrl is held, make one zoom step, and that the
    // opposite direction subtracts: +2, -1, +1 gathers two notches and changes nothing.
    void zoomTable_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<ViewMode::Value>("start");
        // Each turn: "c" for Ctrl held, then "+" or "-" and a count of notches, or "px" and pixels.
        QTest::addColumn<QStringList>("turns");
        QTest::addColumn<ViewMode::Value>("end");
        // The number of turns that reached a widget: a turn without Ctrl, and every turn on the
        // home page, is passed on.
        QTest::addColumn<int>("expectedDelivered");

        // An empty folder place only marks the kind; zoomTable replaces it with the "sub" folder,
        // and a search keeps its query but is rooted there too.
        const Place folder = Place::folder(QString());
        QTest::newRow("three notches") << folder << ViewMode::details << QStringList{u"c+1"_s, u"c+1"_s, u"c+1"_s} << ViewMode::list << 0;
        QTest::newRow("two notches are not enough") << folder << ViewMode::details << QStringList{u"c+2"_s} << ViewMode::details << 0;
        QTest::newRow("thirty precise pixels") << folder << ViewMode::details << QStringList{u"cpx+10"_s, u"cpx+20"_s} << ViewMode::list << 0;
        QTest::newRow("twenty-nine pixels") << folder << ViewMode::details << QStringList{u"cpx+29"_s} << ViewMode::details << 0;
        QTest::newRow("the other way subtracts") << folder << ViewMode::details << QStringList{u"c+2"_s, u"c-1"_s, u"c+1"_s} << ViewMode::details << 0;
        QTest::newRow("smaller") << folder << ViewMode::largeIcons << QStringList{u"c-3"_s} << ViewMode::mediumIcons << 0;
        QTest::newRow("a turn without Ctrl starts again") << folder << ViewMode::details << QStringList{u"c+2"_s, u"+1"_s, u"c+2"_s} << ViewMode::details << 1;
        QTest::newRow("through all five and no further") << folder << ViewMode::details
                                                         << QStringList{u"c+3"_s, u"c+3"_s, u"c+3"_s, u"c+3"_s, u"c+3"_s}
                                                         << ViewMode::extraLargeIcons << 0;
        QTest::newRow("a search zooms too") << Place::search(u"a"_s, QString()) << ViewMode::details << QStringList{u"c+3"_s} << ViewMode::list << 0;
        QTest::newRow("the home page passes") << Place::home() << ViewMode::details << QStringList{u"c+3"_s} << ViewMode::details << 1;
    }

    void zoomTable()
    {
        QFETCH(Place, place);
        QFETCH(ViewMode::Value, start);
        QFETCH(QStringList, turns);
        QFETCH(ViewMode::Value, end);
        QFETCH(int, expectedDelivered);
        if (place.isFolder())
            place = Place::folder(path(u"sub"_s));
        else if (place.isSearch())
            place = Place::search(place.query(), path(u"sub"_s));
        state()->go(place);
        state()->setViewMode(start);

        int delivered = 0;
        // For example "cpx+10" gives Ctrl held, precise, amount 10 and a delta of 10; "c+1" gives
        // Ctrl held, amount 1 and an angle delta of 120.
        for (QString turn : turns) {
            const bool ctrl = turn.startsWith(u'c');
            if (ctrl)
                turn.remove(0, 1);
            const bool precise = turn.startsWith(u"px"_s);
            if (precise)
                turn.remove(0, 2);
            const int amount = turn.toInt();
            // Each turn's result is a bool, added as 0 or 1 to the count of turns that reached a
            // widget.
            delivered += wheel(precise, QPoint(0, precise ? amount : amount * 120), ctrl ? Qt::ControlModifier : Qt::NoModifier);
        }
        QCOMPARE(ViewMode::Value(state()->viewMode()), end);
        QCOMPARE(delivered, expectedDelivered);
    }

private:
    TarrowState* state() const { return m_window->state(); }
    // Canonical, so these paths compare equal with the ones the window state holds.
    QString path(const QString& relative) const { return Paths::canonical(m_dir.filePath(relative)); }

    // Whether the key reached a widget.
    bool sendKey(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // The probe is cleared first, then the key is sent to the window handle so Qt dispatches
        // it to the focus widget through the application filters.
        m_probe.reached = false;
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(m_window->window()->windowHandle(), &press);
        return m_probe.reached;
    }

    // Whether the turn reached a widget.
    bool wheel(bool precise, QPoint delta, Qt::KeyboardModifiers modifiers)
    {
        m_probe.reached = false;
        QWidget* top = m_window->window();
        // The centre of the top-level widget, in its own coordinates, with the matching global
        // position beside it.
        const QPointF at = QPointF(top->width() / 2.0, top->height() / 2.0);
        // The pixel delta is set only for precise turns, while the angle delta is always set, as a
        // precise touchpad reports both.
        QWheelEvent event(at, top->mapToGlobal(at), precise ? delta : QPoint(), delta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(top->windowHandle(), &event);
        return m_probe.reached;
    }

    // What the last key did to the window, judged from the fixture.
    QString effectSeen() const
    {
        // The checks run in this order and the first match wins: an opened file or properties
        // outrank everything, then a confirmation, a missing file, renaming and the preview panel.
        if (!m_launched.isEmpty())
            return m_launched == QStringList{path(u"sub/a.txt"_s)} ? u"opened"_s : u"opened something else"_s;
        if (!m_properties.isEmpty())
            return m_properties == QList<QStringList>{{state()->place().url()}} ? u"properties"_s : u"other properties"_s;
        if (state()->confirmDelete())
            return u"confirm"_s;
        if (!QFileInfo::exists(path(u"sub/a.txt"_s)))
            return u"trashed"_s;
        if (state()->renaming())
            return u"rename"_s;
        if (PreviewPanel::exists() && PreviewPanel::shared().isVisible())
            return u"preview"_s;
        // Back and Up both end at the root; after Back the forward history holds "sub", after Up
        // it is empty, which tells the two apart.
        if (state()->place() == Place::folder(path(QString())))
            return state()->forward().isEmpty() ? u"up"_s : u"back"_s;
        return QString();
    }

    QTemporaryDir m_dir;
    DeliveryProbe m_probe;
    // Installed once in initTestCase and kept for the whole run, so every window opened by init is
    // watched.
    InputMonitors m_monitors;
    // Replaced in each init; the previous window was closed and deleted in cleanup.
    BrowserWindow* m_window = nullptr;
    QStringList m_launched;
    QList<QStringList> m_properties;
};

PELMORA_WIDGETS_TEST_MAIN(MonitorsTest)
#include "tst_monitors.moc"
