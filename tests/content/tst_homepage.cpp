#include <QApplication>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "content/FolderCard.h"
#include "content/HomeView.h"
#include "content/PinnedGrid.h"
#include "content/RecentFiles.h"
#include "content/RecentRow.h"
#include "look/PageText.h"
#include "model/Hooks.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/RecentlyUsed.h"
#include "platform/Settings.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
const QString kQuickAccess = u"Tarrow.quickAccess"_s;

QStringList cardPaths(const HomeView& page)
{
    QStringList paths;
    for (const FolderCard* card : page.cards())
        paths.append(card->path());
    return paths;
}

QStringList titles(const QMenu& menu)
{
    QStringList result;
    for (const QAction* action : menu.actions())
        result.append(action->text());
    return result;
}

QAction* entry(QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

void writeRecent(const QStringList& paths)
{
    QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\""
                  " xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\""
                  " xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"_s;
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    for (const QString& path : paths) {
        xml += u"<bookmark href=\"%1\" added=\"%2\" modified=\"%2\" visited=\"%2\"><info>"
               "<metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/></metadata>"
               "</info></bookmark>\n"_s.arg(QString::fromUtf8(Paths::toUrl(path).toEncoded()).toHtmlEscaped(), now);
    }
    xml += u"</xbel>\n"_s;
    QDir().mkpath(QFileInfo(RecentlyUsed::file()).path());
    TestFiles::write(RecentlyUsed::file(), xml.toUtf8());
}
// A drag that enters `target` and drops there; whether the drop was taken as a copy.
bool dropOn(QWidget* target, const QMimeData& data)
{
    // A drop reaches only the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}
} // namespace

class HomePageTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    TarrowState m_state{Place::home()};

    QString folder(const QString& name)
    {
        const QString path = Paths::child(m_dir.path(), name);
        QDir().mkpath(path);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        Settings::setValue(kQuickAccess, QStringList{folder(u"A"_s), folder(u"B"_s), folder(u"C"_s)});
        TestEnvironment::setSuiteText(u"Orvane.language"_s, u"pt"_s);
        Workspace::setLauncherForTesting(std::nullopt);
    }

    // The grid shows the pinned list as it stands, and follows every change of it.
    void gridFollowsPinnedList()
    {
        HomeView page(&m_state);
        QCOMPARE(cardPaths(page), Places::quickAccess());
        QCOMPARE(page.pinsVersion(), 0);

        Places::togglePin(folder(u"B"_s));
        QTRY_COMPARE(page.pinsVersion(), 1);
        QCOMPARE(cardPaths(page), (QStringList{folder(u"A"_s), folder(u"C"_s)}));

        Places::moveQuick(folder(u"C"_s), folder(u"A"_s));
        QTRY_COMPARE(page.pinsVersion(), 2);
        QCOMPARE(cardPaths(page), (QStringList{folder(u"C"_s), folder(u"A"_s)}));

        // A pinned folder that no longer exists has no card.
        QVERIFY(QDir(folder(u"C"_s)).removeRecursively());
        Places::togglePin(folder(u"D"_s));
        QTRY_COMPARE(page.pinsVersion(), 3);
        QCOMPARE(cardPaths(page), (QStringList{folder(u"A"_s), folder(u"D"_s)}));
        QVERIFY(page.pinnedGrid()->isVisibleTo(&page));
    }

    // At the content width of a default window without the preview, each card's room beside its
    // icon holds its second line whole, in the font at hand.
    void cardsHoldTheirSecondLineWhole()
    {
        Settings::setValue(kQuickAccess, QStringList{folder(u"A"_s), folder(u"B"_s), folder(u"C"_s), folder(u"D"_s)});
        HomeView page(&m_state);
        page.resize(889, 560);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.cards().size(), 4);
        for (const FolderCard* card : page.cards()) {
            const QFontMetrics detail(PageText::font(card->font(), 11));
            const int room = card->width() - 2 * 12 - 40 - 12;
            QVERIFY2(room >= detail.horizontalAdvance(u"Armazenado localmente"_s),
                     qPrintable(QStringLiteral("%1 pixels").arg(room)));
        }
    }

    // With nothing pinned there are no cells and no grid to drop onto.
    void emptyGridTakesNoRoom()
    {
        for (const QString& path : Places::quickAccess())
            Places::togglePin(path);
        HomeView page(&m_state);
        QVERIFY(page.cards().isEmpty());
        QVERIFY(!page.pinnedGrid()->isVisibleTo(&page));
    }

    void cardMenu_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("pt") << u"pt"_s << QStringList{u"Abrir em nova janela"_s, u"Desafixar do Acesso rápido"_s};
        QTest::newRow("en") << u"en"_s << QStringList{u"Open in new window"_s, u"Unpin from Quick access"_s};
    }

    // The card's two entries: a new window on the folder (this one stays home), and unpinning.
    void cardMenu()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, titles);
        TestEnvironment::setSuiteText(u"Orvane.language"_s, language);
        HomeView page(&m_state);
        QSignalSpy opened(&page, &HomeView::openInNewWindowRequested);
        const QString b = folder(u"B"_s);

        QMenu menu;
        page.fillCardMenu(menu, b);
        QCOMPARE(::titles(menu), titles);
        menu.actions().at(0)->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), b);
        QCOMPARE(m_state.place(), Place::home());
        menu.actions().at(1)->trigger();
        QCOMPARE(Places::quickAccess(), (QStringList{folder(u"A"_s), folder(u"C"_s)}));
    }

    // A click on a card takes the window into the folder with nothing selected.
    void cardClickOpensFolder()
    {
        TarrowState state(Place::home());
        HomeView page(&state);
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        FolderCard* card = page.cards().at(1);
        // Far right of the name: the whole card takes the click.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() - 5, card->height() / 2));
        QCOMPARE(state.place(), Place::folder(folder(u"B"_s)));
        QTRY_VERIFY(!state.loading());
        QVERIFY(state.selection().isEmpty());
    }

    // Folders dropped on the grid are pinned at the end in the dropped order; files are not,
    // and a folder already pinned moves to the end.
    void dropOnGridPinsFolders()
    {
        HomeView page(&m_state);
        const QString file = Paths::child(m_dir.path(), u"notes.txt"_s);
        TestFiles::write(file);
        QMimeData data;
        data.setUrls({Paths::toUrl(folder(u"E"_s)), Paths::toUrl(file), Paths::toUrl(folder(u"A"_s)),
                      Paths::toUrl(folder(u"D"_s))});
        QVERIFY(dropOn(page.pinnedGrid(), data));
        QTRY_COMPARE(cardPaths(page),
                     (QStringList{folder(u"B"_s), folder(u"C"_s), folder(u"E"_s), folder(u"A"_s), folder(u"D"_s)}));
    }

    // A folder dropped on a pinned card is pinned at the card's place.
    void dropOnCardPinsBeforeIt()
    {
        HomeView page(&m_state);
        QMimeData data;
        data.setUrls({Paths::toUrl(folder(u"E"_s))});
        QVERIFY(dropOn(page.cards().at(1), data));
        QTRY_COMPARE(cardPaths(page), (QStringList{folder(u"A"_s), folder(u"E"_s), folder(u"B"_s), folder(u"C"_s)}));
    }

    // A card takes drops only through the handler its page gives it.
    void cardDropsGoToItsHandler()
    {
        FolderCard card(folder(u"A"_s), [] {});
        QVERIFY(!card.acceptDrops());
        QStringList received;
        card.setDropHandler([&received](const QMimeData& data) {
            for (const QUrl& url : data.urls())
                received.append(Paths::fromUrl(url));
            return true;
        });
        QVERIFY(card.acceptDrops());
        QMimeData data;
        data.setUrls({Paths::toUrl(folder(u"B"_s))});
        QVERIFY(dropOn(&card, data));
        QCOMPARE(received, QStringList{folder(u"B"_s)});
    }

    // The recent files are asked for when the page comes on screen, each row followed by a divider.
    void recentsLoadWhenShown()
    {
        const QString first = Paths::child(QDir::homePath(), u"um.txt"_s);
        const QString second = Paths::child(QDir::homePath(), u"dois.txt"_s);
        TestFiles::write(first);
        TestFiles::write(second);
        writeRecent({first, second});
        HomeView page(&m_state);
        QVERIFY(page.showsNoRecents());
        QTest::qWait(100);
        QVERIFY(page.recentRows().isEmpty());
        page.show();
        QTRY_COMPARE(page.recentRows().size(), 2);
        QVERIFY(!page.showsNoRecents());
        writeRecent({});
    }

    // A single click does nothing, a double click opens the file; "Abrir no Finder" takes this
    // window to the file's folder and selects the file.
    void recentRowActions()
    {
        QStringList launched;
        Workspace::setLauncherForTesting([&launched](const QString& path, const QString&) { launched.append(path); });
        const QString file = Paths::child(folder(u"A"_s), u"relatório.pdf"_s);
        TestFiles::write(file);
        TarrowState state(Place::home());
        RecentRow row(file, &state);
        row.resize(500, 30);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(250, 15));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(launched.isEmpty());
        QCOMPARE(state.place(), Place::home());
        QTest::mouseDClick(&row, Qt::LeftButton, {}, QPoint(250, 15));
        QCOMPARE(launched, QStringList{file});

        QMenu menu;
        row.fillMenu(menu);
        QCOMPARE(titles(menu), (QStringList{u"Abrir"_s, u"Abrir no Finder"_s}));
        entry(menu, u"Abrir"_s)->trigger();
        QCOMPARE(launched, (QStringList{file, file}));
        entry(menu, u"Abrir no Finder"_s)->trigger();
        QCOMPARE(state.place(), Place::folder(folder(u"A"_s)));
        QTRY_COMPARE(state.selection(), QSet<QString>{file});
        Workspace::setLauncherForTesting(std::nullopt);
    }
};

PELMORA_WIDGETS_TEST_MAIN(HomePageTest)
#include "tst_homepage.moc"
