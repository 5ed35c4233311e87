/*
 * Checks the context menu that ItemMenu builds for clicked items or for a window's background. The
 * tests cover the entries' titles and order, which entries are enabled, what their actions do to
 * the selection, clipboards and pinned places, and how fill turns the entries into a QMenu. Each
 * test first uses Shown to make files in a temporary folder and wait for a TarrowState to list
 * them. It then builds an ItemMenu from that state and a set of clicked ids, which are absolute
 * paths. init replaces Workspace's application list with an empty one and records launches in
 * `launched`. The expected titles are Portuguese because initTestCase sets the suite language to
 * "pt".
 */
#include <QApplication>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "content/ItemMenu.h"
#include "model/FileClipboard.h"
#include "model/Hooks.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"

#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Stands for a divider in the title lists, so that expected lists can place dividers among real
// titles; no real entry is titled with it.
const QString kDivider = u"—"_s;

// The entries as one line each: a divider as a dash, a submenu as its title and " ▸".
QStringList titles(const QList<ItemMenu::Entry>& entries)
{
    QStringList lines;
    for (const ItemMenu::Entry& entry : entries) {
        switch (entry.kind) {
        case ItemMenu::Entry::Kind::divider:
            lines.append(kDivider);
            break;
        case ItemMenu::Entry::Kind::submenu:
            // The " ▸" mark keeps a submenu apart from an action of the same title, so "Abrir com
            // ▸" is checked as a submenu.
            lines.append(entry.title + u" ▸"_s);
            break;
        case ItemMenu::Entry::Kind::action:
            lines.append(entry.title);
            break;
        }
    }
    return lines;
}

// The entry of that title; an empty one, whose action does nothing, when there is none.
ItemMenu::Entry find(const QList<ItemMenu::Entry>& entries, const QString& title)
{
    for (const ItemMenu::Entry& entry : entries) {
        if (entry.title == title)
            return entry;
    }
    // The fallback's action fails the running test through QFAIL, so calling the action of a title
    // that is not in the menu shows as a failure instead of doing nothing.
    return {ItemMenu::Entry::Kind::action, {}, false, [] { QFAIL("no such entry"); }, {}};
}

// Files and folders in a temporary folder, shown by a window model on `place` (the folder
// itself unless a search is asked for).
struct Shown {
    // Members are destroyed in reverse order, so the state is gone before the temporary folder and
    // its files are removed.
    QTemporaryDir dir;
    // Held by pointer because it can only be made in the constructor body, once the files exist.
    std::unique_ptr<TarrowState> state;

    Shown(const QStringList& files, const QStringList& folders, const QString& query = {})
    {
        for (const QString& name : files)
            TestFiles::touch(path(name));
        for (const QString& name : folders)
            QDir(dir.path()).mkdir(name);
        // A search looks for `query` below the folder; otherwise the place is the folder itself.
        const Place place = query.isEmpty() ? Place::folder(dir.path()) : Place::search(query, dir.path());
        state = std::make_unique<TarrowState>(place);
        QTRY_VERIFY(!state->loading());
        // A search is expected to match exactly one item, which the search rows below arrange by
        // having a single file that matches.
        QTRY_COMPARE(state->items().size(), query.isEmpty() ? files.size() + folders.size() : 1);
    }

    // These absolute paths are also the item ids that ItemMenu and the selection use.
    QString path(const QString& name) const { return Paths::child(dir.path(), name); }
    // Names that were never created still give ids, which is how the "nothing listed any more" row
    // clicks an item that is not in the list.
    QSet<QString> ids(const QStringList& names) const
    {
        QSet<QString> ids;
        for (const QString& name : names)
            ids.insert(path(name));
        return ids;
    }
};

// The entries left when the menu offers nothing for a particular kind of item, as for two clicked
// items or for a clicked id that is not listed.
const QStringList kUnconditional{u"Abrir"_s, kDivider, u"Recortar"_s, u"Copiar"_s, u"Renomear"_s, u"Excluir"_s, kDivider,
                                 u"Compactar em arquivo ZIP"_s, u"Copiar caminho"_s, u"Abrir no Finder"_s, kDivider,
                                 u"Propriedades"_s};

} // namespace

class ItemMenuTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestEnvironment::setSuiteText(u"Orvane.language"_s, u"pt"_s);
    }

    // Runs before each test function, so every test starts with no applications to offer and an
    // empty launch record.
    void init()
    {
        Workspace::setApplicationsForTesting([](const QString&) { return QList<Workspace::Application>{}; });
        // Records each launch as {path, application}; the application is an empty string when the
        // plain "Abrir" entry launches the file.
        Workspace::setLauncherForTesting([this](const QString& path, const QString& application) {
            launched.append({path, application});
        });
        launched.clear();
    }

    void cleanup()
    {
        // std::nullopt puts back Workspace's own behaviour for whatever runs next.
        Workspace::setApplicationsForTesting(std::nullopt);
        Workspace::setLauncherForTesting(std::nullopt);
    }

    void entriesForWhatWasClicked_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("clicked");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");

        const QStringList files{u"notes.txt"_s, u"backup.zip"_s, u"ARCHIVE.TGZ"_s, u"pack.7z"_s};
        const QStringList folders{u"Fotos"_s};
        // The menu for one plain file; the other expected lists below are derived from it by
        // inserting or replacing titles.
        const QStringList oneFile{u"Abrir"_s, u"Abrir com ▸"_s, kDivider, u"Recortar"_s, u"Copiar"_s, u"Renomear"_s,
                                  u"Excluir"_s, kDivider, u"Compactar em arquivo ZIP"_s, u"Copiar caminho"_s, u"Ícone ▸"_s,
                                  u"Abrir no Finder"_s, kDivider, u"Propriedades"_s};
        QStringList archive = oneFile;
        // "Excluir" is at index 6 of oneFile, so "Extrair tudo…" goes in at 6 and "Excluir" moves
        // to 7.
        archive.insert(archive.indexOf(u"Excluir"_s), u"Extrair tudo…"_s);
        QStringList folder = oneFile;
        // Index 1 is "Abrir com ▸": a folder offers "Abrir em nova janela" there instead.
        folder.replace(1, u"Abrir em nova janela"_s);
        folder.insert(folder.indexOf(u"Ícone ▸"_s), u"Fixar no Acesso rápido"_s);
        QStringList pinnedFolder = folder;
        pinnedFolder.replace(pinnedFolder.indexOf(u"Fixar no Acesso rápido"_s), u"Desafixar do Acesso rápido"_s);

        QTest::newRow("one file") << files << folders << QStringList{u"notes.txt"_s} << false << QString() << oneFile;
        QTest::newRow("one zip archive") << files << folders << QStringList{u"backup.zip"_s} << false << QString() << archive;
        // The upper-case ".TGZ" still counts as an archive, so the extension is matched regardless
        // of case.
        QTest::newRow("an archive named in capitals") << files << folders << QStringList{u"ARCHIVE.TGZ"_s} << false << QString() << archive;
        QTest::newRow("a 7z file is no archive here") << files << folders << QStringList{u"pack.7z"_s} << false << QString() << oneFile;
        QTest::newRow("one folder") << files << folders << QStringList{u"Fotos"_s} << false << QString() << folder;
        QTest::newRow("one pinned folder") << files << folders << QStringList{u"Fotos"_s} << true << QString() << pinnedFolder;
        QTest::newRow("two items") << files << folders << QStringList{u"notes.txt"_s, u"Fotos"_s} << false << QString() << kUnconditional;
        // "gone.txt" was never created, so the clicked id has no listed item and only the
        // unconditional entries remain.
        QTest::newRow("nothing listed any more") << files << folders << QStringList{u"gone.txt"_s} << false << QString() << kUnconditional;
        // A search result gets the same menu as the file would get in its own folder.
        QTest::newRow("a search result") << QStringList{u"relatorio.txt"_s} << QStringList() << QStringList{u"relatorio.txt"_s}
                                         << false << u"relat"_s << oneFile;
    }

    void entriesForWhatWasClicked()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, clicked);
        QFETCH(bool, pinned);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        Shown shown(files, folders, search);
        // Pinned before the menu is built, because the menu chooses between "Fixar" and
        // "Desafixar" when it is made.
        if (pinned)
            Places::pin({shown.path(u"Fotos"_s)});

        QCOMPARE(titles(ItemMenu(*shown.state, shown.ids(clicked)).entries()), expected);
        if (pinned)
            Places::togglePin(shown.path(u"Fotos"_s));
    }

    // The background menu, in a folder and in a search; "Colar" follows the clipboard as it is
    // when the menu opens, also when another program filled it.
    void backgroundMenu()
    {
        Shown folder({u"a.txt"_s}, {});
        const QStringList expected{u"Novo ▸"_s, u"Colar"_s, kDivider, u"Atualizar"_s, u"Copiar caminho"_s,
                                   u"Abrir no Finder"_s, kDivider, u"Propriedades"_s};
        // Both the file clipboard and the system clipboard now hold nothing to paste, so "Colar"
        // must be disabled.
        FileClipboard::clear();
        const QList<ItemMenu::Entry> empty = ItemMenu(*folder.state, {}).entries();
        QCOMPARE(titles(empty), expected);
        // The "Novo" submenu offers exactly a folder and a text document.
        QCOMPARE(titles(find(empty, u"Novo"_s).entries), (QStringList{u"Pasta"_s, u"Documento de texto"_s}));
        QVERIFY(!find(empty, u"Colar"_s).enabled);

        // QClipboard takes ownership of the mime data, so there is no delete here; file URLs put
        // there by another program still enable "Colar".
        auto* foreign = new QMimeData;
        foreign->setUrls({QUrl::fromLocalFile(folder.path(u"a.txt"_s))});
        QGuiApplication::clipboard()->setMimeData(foreign);
        // A new ItemMenu is built because the enabled state is read when a menu is built, not when
        // it is shown.
        QVERIFY(find(ItemMenu(*folder.state, {}).entries(), u"Colar"_s).enabled);

        Shown search({u"relatorio.txt"_s}, {}, u"relat"_s);
        // The background menu in a search has the same entries as in a plain folder.
        QCOMPARE(titles(ItemMenu(*search.state, {}).entries()), expected);
    }

    // Entries that act on items first make the menu's items the selection; the others leave it.
    void entriesThatWriteTheSelectionFirst()
    {
        Shown shown({u"a.txt"_s, u"b.txt"_s}, {u"Fotos"_s});
        // The selection (a) differs from the clicked item (b), which shows whether an entry
        // rewrites the selection.
        shown.state->setSelection(shown.ids({u"a.txt"_s}));

        const QList<ItemMenu::Entry> menu = ItemMenu(*shown.state, shown.ids({u"b.txt"_s})).entries();
        find(menu, u"Abrir"_s).action();
        // "Abrir" launches the clicked file with no chosen application and leaves the selection as
        // it was.
        QCOMPARE(launched, (QList<QStringList>{{shown.path(u"b.txt"_s), QString()}}));
        QCOMPARE(shown.state->selection(), shown.ids({u"a.txt"_s}));

        find(menu, u"Copiar"_s).action();
        // "Copiar" first makes the clicked item the selection, then puts it on the file clipboard
        // as a copy rather than a cut.
        QCOMPARE(shown.state->selection(), shown.ids({u"b.txt"_s}));
        QCOMPARE(FileClipboard::contents().urls, QStringList{shown.path(u"b.txt"_s)});
        QVERIFY(!FileClipboard::contents().cut);

        // The background menu's "Copiar caminho" copies the selected items' paths, not the folder's.
        shown.state->setSelection(shown.ids({u"a.txt"_s, u"b.txt"_s}));
        find(ItemMenu(*shown.state, {}).entries(), u"Copiar caminho"_s).action();
        QStringList copied = QGuiApplication::clipboard()->text().split(u'\n');
        // Sorted because the order of the copied paths is not part of what is checked.
        copied.sort();
        QCOMPARE(copied, (QStringList{shown.path(u"a.txt"_s), shown.path(u"b.txt"_s)}));

        // A folder opens in a new window with nothing to select; pinning follows the pinned list.
        QStringList opened;
        const auto open = [&opened](const QString& folder) { opened.append(folder); };
        // The third argument receives the folder to open in a new window, which lets the test see
        // which folder was passed.
        const QList<ItemMenu::Entry> folderMenu = ItemMenu(*shown.state, shown.ids({u"Fotos"_s}), open).entries();
        find(folderMenu, u"Abrir em nova janela"_s).action();
        QCOMPARE(opened, QStringList{shown.path(u"Fotos"_s)});
        // This menu was built while the folder was unpinned, so it offers pinning; the menu built
        // next offers unpinning.
        find(folderMenu, u"Fixar no Acesso rápido"_s).action();
        QVERIFY(Places::quickAccess().contains(shown.path(u"Fotos"_s)));
        find(ItemMenu(*shown.state, shown.ids({u"Fotos"_s})).entries(), u"Desafixar do Acesso rápido"_s).action();
        QVERIFY(!Places::quickAccess().contains(shown.path(u"Fotos"_s)));
        // Neither opening nor pinning a folder changed the selection set before them.
        QCOMPARE(shown.state->selection(), shown.ids({u"a.txt"_s, u"b.txt"_s}));
    }

    // "Abrir com" lists the first twelve applications under their own names, without ".app",
    // and launches the chosen one with the file.
    void openWithOffersTwelveApplications()
    {
        Shown shown({u"photo.png"_s}, {});
        QList<Workspace::Application> applications;
        // Fifteen applications with ids app1.desktop to app15.desktop, three more than the menu
        // shows.
        for (int i = 1; i <= 15; ++i)
            applications.append({u"app%1.desktop"_s.arg(i), u"Viewer %1"_s.arg(i), QIcon()});
        // The ".app" suffix must be dropped from the title; the "&" is checked in the toolkit menu
        // below.
        applications[0].name = u"Preview.app"_s;
        applications[1].name = u"Draw & Paint"_s;
        Workspace::setApplicationsForTesting([&applications](const QString&) { return applications; });

        const QList<ItemMenu::Entry> menu = ItemMenu(*shown.state, shown.ids({u"photo.png"_s})).entries();
        const QList<ItemMenu::Entry> openWith = find(menu, u"Abrir com"_s).entries;
        QCOMPARE(openWith.size(), ItemMenu::kMaxApplications);
        QCOMPARE(openWith.first().title, u"Preview"_s);
        // Only the first twelve are kept, in the given order, so the last title is "Viewer 12" and
        // not "Viewer 15".
        QCOMPARE(openWith.last().title, u"Viewer 12"_s);
        // Index 2 is the third application, so the launch must name app3.desktop together with the
        // file.
        openWith.at(2).action();
        QCOMPARE(launched, (QList<QStringList>{{shown.path(u"photo.png"_s), u"app3.desktop"_s}}));

        // In the toolkit's menu the "&" of a name is shown, not taken for a shortcut mark.
        QMenu shownMenu;
        ItemMenu(*shown.state, shown.ids({u"photo.png"_s})).fill(shownMenu);
        // Action 0 is "Abrir" and action 1 is the "Abrir com" submenu.
        QMenu* submenu = shownMenu.actions().at(1)->menu();
        QVERIFY(submenu);
        // QAction treats a single "&" as a shortcut mark, so a literal "&" has to be doubled to
        // "&&" to be shown.
        QCOMPARE(submenu->actions().at(1)->text(), u"Draw && Paint"_s);
        QCOMPARE(shownMenu.actions().at(2)->isSeparator(), true);
    }

    void toolkitMenuKeepsOrderAndTheDisabledPaste()
    {
        Shown shown({u"a.txt"_s}, {});
        FileClipboard::clear();
        QMenu menu;
        ItemMenu(*shown.state, {}).fill(menu);
        QStringList texts;
        for (QAction* action : menu.actions())
            texts.append(action->isSeparator() ? kDivider : action->text());
        // In the toolkit menu, submenus appear under their plain title, without the " ▸" mark.
        QCOMPARE(texts, (QStringList{u"Novo"_s, u"Colar"_s, kDivider, u"Atualizar"_s, u"Copiar caminho"_s,
                                     u"Abrir no Finder"_s, kDivider, u"Propriedades"_s}));
        // With both clipboards empty, "Colar" stays in the menu but is disabled.
        QVERIFY(!menu.actions().at(1)->isEnabled());
        QCOMPARE(menu.actions().at(0)->menu()->actions().size(), 2);
    }

private:
    // Every launch made through Workspace since init, as {path, application}.
    QList<QStringList> launched;
};

PELMORA_WIDGETS_TEST_MAIN(ItemMenuTest)
#include "tst_itemmenu.moc"
