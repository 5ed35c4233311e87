/*
 * Tests the main browser window built over a TarrowState by changing only the state (preview on or
 * off, place, a pending deletion, a message) and then checking the widgets the window builds in
 * answer, found by object name or type. Before each test, init makes a fresh state on one shared
 * temporary folder and a 1120 by 700 window, waits until the window is exposed and the listing has
 * loaded, and cleanup destroys the window before the state it was handed. Portuguese is the
 * preferred language throughout, so the expected texts are Portuguese; the width test switches
 * language per row and puts Portuguese back after each row.
 */
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/AddressBar.h"
#include "app/CommandBar.h"
#include "app/CrumbButton.h"
#include "app/SearchBox.h"
#include "app/SymbolButton.h"
#include "app/TarrowRoot.h"
#include "app/TopBar.h"
#include "inspect/FilePreview.h"
#include "inspect/PreviewPane.h"
#include "model/Lang.h"
#include "model/TarrowState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Returns the first of the box's buttons whose text is exactly `text`, or nullptr when none
// matches; callers that click the result at once rely on the text being there.
QAbstractButton* buttonWithText(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The layouts a resize asked for, done.
void settleLayouts()
{
    // Handling one posted layout request can post more, as a parent's layout resizes children that
    // then lay out their own, so a fixed five rounds of sending them and running the loop lets
    // nested bars settle before sizes are read.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// The widget's own size, placed at its top-left mapped up through its parents: a 30 by 20 button
// at (10, 5) in a row at (100, 0) of the window gives (110, 5, 30, 20).
QRect geometryIn(const QWidget* widget, const QWidget* ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Names a widget in failure messages: a symbol button by its symbol and title, any other widget by
// its class name.
QString describe(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const SymbolButton*>(widget))
        return QStringLiteral("%1 \"%2\"").arg(button->symbol(), button->title());
    return QString::fromLatin1(widget->metaObject()->className());
}

// Whether the visible children of `parent` lie inside it side by side, none over another.
void checkSideBySide(const QWidget* parent, const QWidget* root)
{
    // Fails the running test through QVERIFY2, which returns from this helper only, so the rest of
    // the calling test still runs.
    QList<const QWidget*> shown;
    // Direct children only: a child's own children are checked by calling this again on that
    // child, as the crumbs' row is below.
    for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Visible relative to the window, so a child hidden by itself or by a parent below the
        // window is skipped even before the window is shown.
        if (child->isVisibleTo(root))
            shown.append(child);
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // A child's geometry is in its parent's coordinates, so it is compared with the parent's
        // own rectangle, which starts at (0, 0).
        QVERIFY2(parent->rect().contains(shown.at(i)->geometry()), qPrintable(describe(shown.at(i)) + QStringLiteral(" leaves its row")));
        // The window check catches a row that fits its children but is itself wider than the
        // window.
        QVERIFY2(root->rect().contains(geometryIn(shown.at(i), root)), qPrintable(describe(shown.at(i)) + QStringLiteral(" leaves the window")));
        // Each pair is checked once, j running after i: four shown children give six checks.
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            QVERIFY2(!shown.at(i)->geometry().intersects(shown.at(j)->geometry()),
                     qPrintable(describe(shown.at(i)) + QStringLiteral(" overlaps ") + describe(shown.at(j))));
    }
}

} // namespace

class RootTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void regionsFollowPreviewAndGallery();
    void previewPaneLivesWhileShown();
    void confirmationTexts();
    void dismissingTheConfirmationDeletesNothing_data();
    void dismissingTheConfirmationDeletesNothing();
    void confirmedDeletionReportsItsFailures();
    void laterMessageReplacesAnUnreadOne();
    void barsFitEveryWidth_data();
    void barsFitEveryWidth();

private:
    // One folder for every test in the run, so files written by one test are still there in the
    // next.
    QTemporaryDir m_dir;
    // Declared before the window, so even without cleanup the window, which holds a pointer to
    // this state, is destroyed first.
    std::unique_ptr<TarrowState> m_state;
    std::unique_ptr<TarrowRoot> m_root;
};

void RootTest::initTestCase()
{
    // Set once for the whole run, before any window is built, so every text read below is in
    // Portuguese.
    Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt-BR")});
}

void RootTest::init()
{
    QVERIFY(m_dir.isValid());
    m_state = std::make_unique<TarrowState>(Place::folder(m_dir.path()));
    m_root = std::make_unique<TarrowRoot>(m_state.get());
    m_root->resize(1120, 700);
    m_root->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
    // Waits for the first listing, so each test starts with the folder's items loaded.
    QTRY_COMPARE(m_state->loading(), false);
}

void RootTest::cleanup()
{
    m_root.reset();
    m_state.reset();
}

void RootTest::regionsFollowPreviewAndGallery()
{
    auto* sidebar = m_root->findChild<QWidget*>(QStringLiteral("sidebar"));
    auto* content = m_root->findChild<QWidget*>(QStringLiteral("contentArea"));
    auto* preview = m_root->findChild<QWidget*>(QStringLiteral("previewPane"));
    auto* status = m_root->findChild<QWidget*>(QStringLiteral("statusBar"));
    QVERIFY(sidebar && content && preview && status);

    // With the preview off, the content area's width is the reference the preview must take from.
    m_state->setShowPreview(false);
    QTRY_COMPARE(sidebar->width(), TarrowRoot::kSidebarWidth);
    const int contentWidth = content->width();
    QVERIFY(!preview->isVisible());

    m_state->setShowPreview(true);
    QVERIFY(preview->isVisible());
    QTRY_COMPARE(preview->width(), TarrowRoot::kPreviewWidth);
    // The content must give up at least the pane's whole width: if it was 800 wide, it may now be
    // at most 800 minus kPreviewWidth, while the sidebar keeps its width.
    QTRY_VERIFY(content->width() < contentWidth - TarrowRoot::kPreviewWidth + 1);
    QCOMPARE(sidebar->width(), TarrowRoot::kSidebarWidth);

    QVERIFY(status->isVisible());
    // The status bar is hidden on the gallery page and comes back on a folder page.
    m_state->setPlace(Place::gallery());
    QVERIFY(!status->isVisible());
    m_state->setPlace(Place::home());
    QVERIFY(status->isVisible());
    m_state->setShowPreview(false);
}

// Turning the preview off takes the pane away with the preview it was reading.
void RootTest::previewPaneLivesWhileShown()
{
    TestFiles::write(m_dir.filePath(QStringLiteral("note.txt")), "text");
    m_state->reload();
    QTRY_COMPARE(m_state->items().size(), 1);
    // A selected file gives the pane something to read, so that a FilePreview exists.
    m_state->setSelection({m_state->items().first().id});
    m_state->setShowPreview(true);
    // QPointer turns null when the object is destroyed, which lets the test see the pane and its
    // preview go.
    const QPointer<PreviewPane> pane = m_root->findChild<PreviewPane*>();
    QVERIFY(pane);
    QTRY_VERIFY(pane->isVisible());
    const QPointer<FilePreview> preview = pane->preview();
    QVERIFY(preview);

    m_state->setShowPreview(false);
    // Checked at once, without waiting: turning the preview off must destroy the pane and its
    // preview before the setter returns, not at a later turn of the event loop.
    QVERIFY(pane.isNull());
    QVERIFY(preview.isNull());
    m_state->setShowPreview(true);
    // Turning the preview on again builds a new pane.
    QVERIFY(m_root->findChild<PreviewPane*>());
    m_state->setShowPreview(false);
}

void RootTest::confirmationTexts()
{
    // The path need not exist; only the dialog's texts and buttons are checked.
    m_state->setConfirmDelete(QStringList{m_dir.filePath(QStringLiteral("x"))});
    QMessageBox* box = m_root->deleteConfirmation();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Excluir permanentemente estes itens?"));
    QCOMPARE(box->informativeText(), QStringLiteral("Eles não vão para a Lixeira e não podem ser recuperados."));
    const QList<QAbstractButton*> buttons = box->buttons();
    QCOMPARE(buttons.size(), 2);
    QVERIFY(buttonWithText(box, QStringLiteral("Excluir permanentemente")));
    QCOMPARE(box->buttonRole(buttonWithText(box, QStringLiteral("Excluir permanentemente"))), QMessageBox::DestructiveRole);
    // Escape maps to Cancelar, so pressing Escape never confirms the deletion.
    QCOMPARE(box->escapeButton(), buttonWithText(box, QStringLiteral("Cancelar")));
    // Plain text, so names and messages are shown as written and never read as markup.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    m_state->setConfirmDelete(std::nullopt);
    // Clearing the state's request takes the dialog away.
    QVERIFY(!m_root->deleteConfirmation());
}

void RootTest::dismissingTheConfirmationDeletesNothing_data()
{
    // Whether the dialog is dismissed by Escape or by its Cancelar button.
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancelar") << false;
    QTest::newRow("Escape") << true;
}

void RootTest::dismissingTheConfirmationDeletesNothing()
{
    QFETCH(bool, escape);
    const QString file = m_dir.filePath(QStringLiteral("keep.txt"));
    TestFiles::write(file);
    m_state->setConfirmDelete(QStringList{file});
    QMessageBox* box = m_root->deleteConfirmation();
    QVERIFY(box);
    if (escape)
        QTest::keyClick(box, Qt::Key_Escape);
    else
        buttonWithText(box, QStringLiteral("Cancelar"))->click();

    QVERIFY(QFile::exists(file));
    // Dismissal clears the request at once and reports nothing.
    QVERIFY(!m_state->confirmDelete());
    QVERIFY(!m_state->message());
    // The box may go away only at a later turn of the event loop, hence the wait.
    QTRY_VERIFY(!m_root->deleteConfirmation());

    // Asking again asks again.
    m_state->setConfirmDelete(QStringList{file});
    // A new request after a dismissal opens a new dialog.
    QVERIFY(m_root->deleteConfirmation());
    m_state->setConfirmDelete(std::nullopt);
}

void RootTest::confirmedDeletionReportsItsFailures()
{
    // A file, a path that does not exist, and a folder with something inside: only the missing one
    // can fail.
    const QString file = m_dir.filePath(QStringLiteral("goes.txt"));
    const QString folder = m_dir.filePath(QStringLiteral("goes too"));
    const QString missing = m_dir.filePath(QStringLiteral("never there"));
    TestFiles::write(file);
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
    m_state->setSelection({file});
    m_state->setConfirmDelete(QStringList{file, missing, folder});
    // Confirms straight from the dialog's destructive button.
    buttonWithText(m_root->deleteConfirmation(), QStringLiteral("Excluir permanentemente"))->click();

    QVERIFY(!m_state->confirmDelete());
    // The selection is left to the reload that the deletion causes.
    QCOMPARE(m_state->selection(), QSet<QString>{file});
    // The deletion's result arrives later, so the message is awaited.
    QTRY_VERIFY(m_state->message());
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(folder));
    // One line per failed path, each starting with that path's name and ": ": here only the
    // missing path, so one line.
    const QStringList lines = m_state->message()->split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QStringLiteral("never there: ")));

    // The message is shown in an alert with the program's title and a single OK button.
    QMessageBox* alert = m_root->messageAlert();
    QVERIFY(alert);
    QCOMPARE(alert->windowTitle(), QStringLiteral("Pelmora"));
    QCOMPARE(alert->text(), *m_state->message());
    QCOMPARE(alert->textFormat(), Qt::PlainText);
    QCOMPARE(alert->buttons().size(), 1);
    QCOMPARE(alert->buttons().first()->text(), QStringLiteral("OK"));
    // Pressing OK clears the message, and the alert then goes away.
    alert->buttons().first()->click();
    QVERIFY(!m_state->message());
    QTRY_VERIFY(!m_root->messageAlert());
}

void RootTest::laterMessageReplacesAnUnreadOne()
{
    // Markup is given first to show it is kept as plain text.
    m_state->setMessage(QStringLiteral("<b>first</b>"));
    QMessageBox* alert = m_root->messageAlert();
    QVERIFY(alert);
    m_state->setMessage(QStringLiteral("second"));
    // A second message while the first is unread reuses the same alert and replaces its text.
    QCOMPARE(m_root->messageAlert(), alert);
    QCOMPARE(alert->text(), QStringLiteral("second"));
    // Escape closes the alert and clears the message too.
    QTest::keyClick(alert, Qt::Key_Escape);
    QVERIFY(!m_state->message());
}

void RootTest::barsFitEveryWidth_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    // Ten rows: two languages times five widths, from the least width up.
    for (const char* language : {"pt-BR", "en-US"}) {
        for (const int width : {640, 700, 800, 960, 1120})
            QTest::addRow("%s, %d", language, width) << QString::fromLatin1(language) << width;
    }
}

// From the window's least width up, in both languages, the bars hold whole controls side by
// side: a title without room is left out, a crumb without room ends in "…", and the search box
// stays in the window.
void RootTest::barsFitEveryWidth()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    // Set before the window is built so its texts are in that language; the guard puts Portuguese
    // back even when a check ends the test early.
    Lang::setPreferredLanguagesForTesting(QStringList{language});
    const auto restore = qScopeGuard([] { Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt-BR")}); });
    QString deep = m_dir.path();
    // Three long folder names make an address trail too long to fit at 640.
    for (const char* name : {"Relatórios anuais da empresa", "Departamento financeiro", "Planilhas de orçamento consolidadas"})
        deep += QLatin1Char('/') + QString::fromUtf8(name);
    QVERIFY(QDir().mkpath(deep));
    // A separate state and window on the stack, besides the one init made, sized for this row.
    TarrowState state(Place::folder(deep));
    TarrowRoot root(&state);
    // The window's least size, which the window registry sets on every browser window.
    root.setMinimumSize(640, 420);
    root.resize(width, 420);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    auto* commandBar = root.findChild<CommandBar*>();
    auto* topBar = root.findChild<TopBar*>();
    QVERIFY(commandBar && topBar);
    // Waits until the command bar spans the new width, then lets nested layouts settle before
    // measuring.
    QTRY_COMPARE(commandBar->width(), width);
    settleLayouts();

    checkSideBySide(commandBar, &root);
    checkSideBySide(topBar, &root);
    for (const SymbolButton* button : commandBar->findChildren<SymbolButton*>()) {
        if (!button->isVisibleTo(&root))
            continue;
        // A shown button is never narrower than it asks to be.
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(describe(button)));
        // A button shows either its whole title or none, never a cut one.
        QCOMPARE(button->shownTitle(), button->isTitleShown() ? button->title() : QString());
    }
    QVERIFY(root.rect().contains(geometryIn(topBar->searchBox(), &root)));

    const AddressBar* address = topBar->addressBar();
    QVERIFY(!address->crumbButtons().isEmpty());
    checkSideBySide(address->crumbButtons().first()->parentWidget(), &root);
    bool clipped = false;
    for (const CrumbButton* crumb : address->crumbButtons()) {
        QVERIFY(geometryIn(address, &root).contains(geometryIn(crumb, &root)));
        // A crumb as wide as it asks shows its whole title; a narrower one must end in an
        // ellipsis.
        if (crumb->width() >= crumb->sizeHint().width()) {
            QCOMPARE(crumb->shownTitle(), crumb->title());
            continue;
        }
        clipped = true;
        QVERIFY2(crumb->shownTitle().endsWith(QChar(0x2026)), qPrintable(crumb->shownTitle()));
    }
    // The trail is too long to be shown whole at the least width.
    if (width == 640)
        QVERIFY(clipped);
    // The crumbs between give way before the top one, and the shown folder keeps its name longest.
    const QList<CrumbButton*>& crumbs = address->crumbButtons();
    // At least three crumbs, so there is a crumb between the top one and the shown folder.
    QVERIFY(crumbs.size() >= 3);
    const auto whole = [](const CrumbButton* crumb) { return crumb->width() >= crumb->sizeHint().width(); };
    // If the top crumb is cut, every crumb between is cut too: with four crumbs and the first cut,
    // the second and third must be cut. If the last is cut, every crumb before it is.
    if (!whole(crumbs.first()))
        QVERIFY(std::none_of(crumbs.begin() + 1, crumbs.end() - 1, whole));
    if (!whole(crumbs.last()))
        QVERIFY(std::none_of(crumbs.begin(), crumbs.end() - 1, whole));
}

PELMORA_WIDGETS_TEST_MAIN(RootTest)
#include "tst_root.moc"
