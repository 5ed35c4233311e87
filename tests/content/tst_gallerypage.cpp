/*
 * Tests GalleryView's behaviour: its count text in two languages and its tile-size slider, whose
 * value is shared by every page through one setting. It also covers click selection with modifiers
 * and the context menu: which photos it targets and what each entry does. Moving photos to the
 * Trash with error reporting, clicks on painted tiles, and the empty and reloading states are
 * tested too. Photos are usually made-up paths under /fotos that are never read from disk.
 * Workspace's launcher is replaced with a recording lambda wherever opening is checked, and init()
 * restores the default launcher before each test.
 */
#include <QApplication>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "content/GalleryGrid.h"
#include "content/GalleryModel.h"
#include "content/GalleryTileSize.h"
#include "content/GalleryView.h"
#include "model/FileClipboard.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Workspace.h"

#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QSlider>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
// init() removes this setting, so every test starts from the default tile size of 150.
const QString kSize = u"Tarrow.gallerySize"_s;

GalleryPhoto photo(const QString& name)
{
    // The id is the path, and the date and video flag are fixed. The same name always yields an
    // equal photo, which is what lets tests compare ids.
    return {u"/fotos/"_s + name, QDateTime(QDate(2024, 3, 10), QTime(12, 0)), false};
}

QAction* entry(QMenu& menu, const QString& title)
{
    // Returns the first action whose text matches exactly, or nullptr when none does.
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

QStringList titles(const QMenu& menu)
{
    QStringList result;
    // Separators become "-", so a menu's layout can be compared as one list.
    for (const QAction* action : menu.actions())
        result.append(action->isSeparator() ? u"-"_s : action->text());
    return result;
}

QSet<QString> ids(const QStringList& names)
{
    QSet<QString> result;
    for (const QString& name : names)
        result.insert(photo(name).id);
    return result;
}
} // namespace

class GalleryPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Settings::remove(kSize);
        TestEnvironment::setSuiteText(u"Orvane.language"_s, u"pt"_s);
        Workspace::setLauncherForTesting(std::nullopt);
    }

    void countText_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("portuguese");
        QTest::addColumn<QString>("english");
        QTest::newRow("loading") << true << 12 << QString() << QString();
        QTest::newRow("none") << false << 0 << u"0 itens"_s << u"0 items"_s;
        QTest::newRow("one") << false << 1 << u"1 item"_s << u"1 item"_s;
        // 5000 must read "5000" in both languages, with no thousands separator.
        QTest::newRow("no grouping") << false << 5000 << u"5000 itens"_s << u"5000 items"_s;
    }

    void countText()
    {
        QFETCH(bool, loading);
        QFETCH(int, count);
        QFETCH(QString, portuguese);
        QFETCH(QString, english);
        // While loading, the text is empty whatever the count. The language switch below lasts
        // only until the next init().
        QCOMPARE(GalleryView::countText(loading, count), portuguese);
        TestEnvironment::setSuiteText(u"Orvane.language"_s, u"en"_s);
        QCOMPARE(GalleryView::countText(loading, count), english);
    }

    // The slider runs from 90 to 300, starts at the setting (150 when absent, kept within the
    // range), writes it at once, and every gallery page follows.
    void sliderWritesTheSharedSize()
    {
        // Both pages share one state, and both follow the one size setting.
        TarrowState state(Place::gallery());
        GalleryView page(&state);
        GalleryView other(&state);
        QSlider* slider = page.sizeSlider();
        QCOMPARE(slider->minimum(), 90);
        QCOMPARE(slider->maximum(), 300);
        QCOMPARE(slider->value(), 150);
        QCOMPARE(slider->toolTip(), u"Tamanho das miniaturas"_s);
        QCOMPARE(page.grid()->tileSize(), 150.0);

        slider->setValue(220);
        QCOMPARE(Settings::value(kSize).toDouble(), 220.0);
        QCOMPARE(page.grid()->tileSize(), 220.0);
        QCOMPARE(other.sizeSlider()->value(), 220);
        QCOMPARE(other.grid()->tileSize(), 220.0);

        // saved() clamps the stored value to the slider range: 1000 gives 300 and 0 gives 90.
        Settings::setValue(kSize, 1000.0);
        QCOMPARE(GalleryTileSize::saved(), 300.0);
        Settings::setValue(kSize, 0.0);
        QCOMPARE(GalleryTileSize::saved(), 90.0);
    }

    void select_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("clicked");
        // Modifiers are stored as int so they fit a test column, then cast back to
        // Qt::KeyboardModifiers.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("after");
        const int none = Qt::NoModifier;
        QTest::newRow("plain") << QStringList{u"a"_s, u"b"_s} << u"c"_s << none << QStringList{u"c"_s};
        QTest::newRow("plain on a selected one") << QStringList{u"a"_s, u"b"_s} << u"a"_s << none << QStringList{u"a"_s};
        QTest::newRow("ctrl adds") << QStringList{u"a"_s} << u"b"_s << int(Qt::ControlModifier)
                                   << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("ctrl removes") << QStringList{u"a"_s, u"b"_s} << u"a"_s << int(Qt::ControlModifier)
                                      << QStringList{u"b"_s};
        // Shift alone acts like a plain click; only Control toggles membership, whether or not
        // Shift is also held.
        QTest::newRow("shift is plain") << QStringList{u"a"_s} << u"c"_s << int(Qt::ShiftModifier) << QStringList{u"c"_s};
        QTest::newRow("ctrl+shift toggles") << QStringList{u"a"_s} << u"c"_s << int(Qt::ShiftModifier | Qt::ControlModifier)
                                            << QStringList{u"a"_s, u"c"_s};
    }

    void select()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, clicked);
        QFETCH(int, modifiers);
        QFETCH(QStringList, after);
        TarrowState state(Place::gallery());
        GalleryView page(&state);
        state.setSelection(ids(before));
        page.select(photo(clicked), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(state.selection(), ids(after));
    }

    // The menu of an unselected photo acts on it alone and leaves the selection; of a selected
    // one, on the whole selection, while "Abrir local do arquivo" still takes the clicked photo.
    void menuTargets()
    {
        TarrowState state(Place::gallery());
        GalleryView page(&state);
        state.setSelection(ids({u"a"_s, u"b"_s, u"c"_s}));
        // d is not selected, so the menu acts on d alone; b is selected, so the menu acts on a, b
        // and c.
        QCOMPARE(page.menuTargets(photo(u"d"_s)), QStringList{photo(u"d"_s).id});
        QCOMPARE(page.menuTargets(photo(u"b"_s)), (QStringList{photo(u"a"_s).id, photo(u"b"_s).id, photo(u"c"_s).id}));

        QMenu menu;
        page.fillMenu(menu, photo(u"b"_s));
        QCOMPARE(titles(menu), (QStringList{u"Abrir"_s, u"Abrir local do arquivo"_s, u"-"_s, u"Copiar"_s,
                                            u"Copiar caminho"_s, u"Excluir"_s, u"-"_s, u"Propriedades"_s}));
        QStringList launched;
        // The launcher records each opened path instead of starting anything.
        Workspace::setLauncherForTesting([&launched](const QString& path, const QString&) { launched.append(path); });
        entry(menu, u"Abrir"_s)->trigger();
        QCOMPARE(launched, page.menuTargets(photo(u"b"_s)));

        entry(menu, u"Copiar"_s)->trigger();
        // Copy puts all targets on the file clipboard, not marked as cut.
        QCOMPARE(FileClipboard::contents().urls, page.menuTargets(photo(u"b"_s)));
        QVERIFY(!FileClipboard::contents().cut);
        QCOMPARE(FileClipboard::cutChangeCount(), -1);
        entry(menu, u"Copiar caminho"_s)->trigger();
        // Copying the path joins the targets' paths with newlines.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"/fotos/a\n/fotos/b\n/fotos/c"_s);

        entry(menu, u"Abrir local do arquivo"_s)->trigger();
        // Opening the file location uses only the clicked photo b and takes the window to its
        // parent folder.
        QCOMPARE(state.place(), Place::folder(u"/fotos"_s));
    }

    // "Excluir" moves the photos to the Trash, empties the selection and gathers again;
    // failures become the window's message.
    void deleteMovesToTrash()
    {
        const QString pictures = QDir::homePath() + u"/Pictures"_s;
        QDir().mkpath(pictures);
        const QString kept = pictures + u"/praia.jpg"_s;
        TestFiles::write(kept, "jpeg");
        TarrowState state(Place::gallery());
        GalleryView page(&state);
        const GalleryPhoto shown{kept, QDateTime::currentDateTime(), false};
        // sumiu.jpg is never created, so moving it to the Trash fails and produces the message.
        const GalleryPhoto missing{pictures + u"/sumiu.jpg"_s, QDateTime::currentDateTime(), false};
        state.setSelection({shown.id, missing.id});
        QMenu menu;
        page.fillMenu(menu, shown);
        QSignalSpy loads(page.model(), &GalleryModel::loadingChanged);
        entry(menu, u"Excluir"_s)->trigger();
        // Deletion finishes later, so this waits until the message is set.
        QTRY_VERIFY(state.message().has_value());
        QVERIFY(!QFileInfo::exists(kept));
        // The Trash is looked for under the generic data folder, in its files subfolder.
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_s;
        QVERIFY(QFileInfo::exists(trash + u"/files/praia.jpg"_s));
        QVERIFY(state.selection().isEmpty());
        QVERIFY(state.message().has_value());
        // The failure text starts with the failing file's name.
        QVERIFY(state.message()->startsWith(u"sumiu.jpg: "_s));
        QVERIFY2(!loads.isEmpty(), "the page loads anew");
    }

    // Clicks on the painted tiles: a click selects, Ctrl adds, a click between tiles empties
    // the selection, a double click opens the photo.
    void clicksOnTiles()
    {
        QStringList launched;
        Workspace::setLauncherForTesting([&launched](const QString& path, const QString&) { launched.append(path); });
        TarrowState state(Place::gallery());
        GalleryView page(&state);
        page.resize(800, 600);
        page.show();
        // The page must be shown and exposed so the grid lays out tiles and tileRect() returns
        // real geometry.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // publish() fills the model directly, with no walk over the disk.
        page.model()->publish({photo(u"a"_s), photo(u"b"_s), photo(u"c"_s)});
        QCOMPARE(page.shownCount(), u"3 itens"_s);
        QVERIFY(!page.showsLoading());
        QWidget* viewport = page.grid()->viewport();
        const QRect a = page.grid()->tileRect(photo(u"a"_s).id);
        const QRect b = page.grid()->tileRect(photo(u"b"_s).id);
        QVERIFY(a.width() >= 150 && a.width() <= 240);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, a.center());
        QCOMPARE(state.selection(), ids({u"a"_s}));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, b.center());
        QCOMPARE(state.selection(), ids({u"a"_s, u"b"_s}));
        // Three pixels to the right of tile a falls in the gap between tiles, which clears the
        // selection.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(a.right() + 3, a.center().y()));
        QVERIFY(state.selection().isEmpty());
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, b.center());
        QCOMPARE(launched, QStringList{photo(u"b"_s).id});
    }

    // With nothing found: the empty text and "0 itens"; while a reload gathers, the old months
    // stay and the count is empty.
    void emptyAndReloading()
    {
        TarrowState state(Place::gallery());
        GalleryView page(&state);
        QVERIFY(page.showsLoading());
        // Before anything is published, the page shows its loading state and an empty count.
        QCOMPARE(page.shownCount(), QString());
        page.model()->publish({});
        QVERIFY(page.showsEmptyText());
        QVERIFY(!page.showsLoading());
        QCOMPARE(page.shownCount(), u"0 itens"_s);
        page.model()->publish({photo(u"a"_s)});
        QCOMPARE(page.shownCount(), u"1 item"_s);
        page.model()->load();
        QVERIFY(page.showsLoading());
        QVERIFY(!page.showsEmptyText());
        QCOMPARE(page.shownCount(), QString());
        // During the reload the count is empty but the grid keeps the one month it already had.
        QCOMPARE(page.grid()->months().size(), 1);
    }
};

PELMORA_WIDGETS_TEST_MAIN(GalleryPageTest)
#include "tst_gallerypage.moc"
