/*
 * Checks the properties windows that a shared registry opens for sets of paths, in a
 * Portuguese-language suite over a temporary folder of fixture files. initTestCase builds the
 * files and routes Hooks::showProperties to PropertiesWindows::shared(), so a TarrowState asking
 * for properties lands in the registry. Each test opens windows through the registry or a state,
 * then finds widgets by object name with the part, shown and visible helpers. cleanup closes every
 * dialog, drains the long-job queue and deferred deletes, then requires the registry and the
 * running-model map to be empty, so each test starts with no window open.
 */
#include <QApplication>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "inspect/ClampedLabel.h"
#include "inspect/PropertiesModel.h"
#include "inspect/PropertiesView.h"
#include "inspect/PropertiesWindows.h"
#include "model/Hooks.h"
#include "model/TarrowState.h"
#include "platform/Notifications.h"
#include "platform/Queues.h"

#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Looks up a descendant of window by type and object name; a miss logs a warning naming the widget
// and returns null, leaving the caller to check it.
template <typename T>
T* part(QWidget* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Returns the untruncated text of the named ClampedLabel, or an empty string when there is no such
// label, so comparisons see the whole value even when the window shows it clamped.
QString shown(QWidget* window, const QString& name)
{
    const ClampedLabel* label = part<ClampedLabel>(window, name);
    return label ? label->fullText() : QString();
}

// True only when the named widget exists and would show whenever window shows; isVisibleTo does
// not ask whether window itself is on screen, so only the view's own hiding of rows decides the
// answer.
bool visible(QWidget* window, const QString& name)
{
    const QWidget* widget = part<QWidget>(window, name);
    return widget && widget->isVisibleTo(window);
}

} // namespace

class PropertiesWindowsTest : public QObject {
    Q_OBJECT
private:
    // Lives for the whole run, so the files initTestCase makes stay for every test; path() only
    // joins a name onto it and never checks the file exists, as B.txt and gone show.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Closes every window the registry holds, and lets the closing run its course.
    static void closeAll()
    {
        // Only QDialog top-levels are closed; a plain QWidget a test makes, like the browser in
        // the placement test, is a stack object and goes away with its scope.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                dialog->close();
        }
        // Waits for background work such as a count or a write before pumping events, so whatever
        // it posts is handled now rather than during the next test.
        Queues::longJobs().waitForDone();
        QCoreApplication::processEvents();
        // processEvents leaves deleteLater requests pending, so they are delivered here to destroy
        // the closed dialogs and their models before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Builds the fixture: a folder holding one file and one empty subfolder, files of 4 and 2
        // bytes, an empty dot-named file and an empty file whose name carries HTML tags; an entry
        // ending in a slash is a folder, as the contents row's 1 file, 1 folder bears out.
        TestFiles::createFiles(m_dir.path(), {{u"folder/inner/"_s},
                                              {u"folder/one.txt"_s, "1"},
                                              {u"a.txt"_s, "aaaa"},
                                              {u"b.txt"_s, "bb"},
                                              {u".dot"_s, {}},
                                              {u"<b>negrito<br>.txt"_s, {}}});
        // Routes every properties request from model code to the shared registry;
        // whichItemsTheModelAsksFor swaps this hook for a recorder and puts it back.
        Hooks::showProperties = [](const QStringList& paths) { PropertiesWindows::shared().show(paths); };
        // Sets the language to Portuguese, which the expected titles, contents counts and alert
        // text below are written in.
        TestEnvironment::setSuiteText(u"Orvane.language"_s, u"pt"_s);
    }

    void cleanup()
    {
        // Runs after each test function, and after each row of a data-driven one, so a window a
        // test leaves open fails here instead of leaking into the next.
        closeAll();
        QCOMPARE(PropertiesWindows::shared().count(), 0);
        QVERIFY(PropertiesModel::running().isEmpty());
    }

    // Rows of a place, a selection, optional explicit ids and the path list the hook should
    // receive; an empty asked means the hook is not called at all.
    void whichItemsTheModelAsksFor_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<std::optional<QSet<QString>>>("ids");
        QTest::addColumn<QStringList>("asked");
        const QString a = path(u"a.txt"_s);
        const QString b = path(u"b.txt"_s);
        const QString upper = path(u"B.txt"_s);
        // Paths sort by UTF-16 code units, so upper-case B (0x42) comes before a (0x61) and b
        // (0x62): the selection b, B, a reaches the hook as B, a, b.
        QTest::newRow("the selection, by code units") << Place::folder(m_dir.path()) << QStringList{b, upper, a}
                                                      << std::optional<QSet<QString>>() << QStringList{upper, a, b};
        QTest::newRow("nothing selected in a folder: the folder")
            << Place::folder(m_dir.path()) << QStringList{} << std::optional<QSet<QString>>() << QStringList{m_dir.path()};
        // An engaged but empty id set wins over the selection, and being empty it falls back to
        // the folder itself, as an empty selection does.
        QTest::newRow("an empty set replaces the selection")
            << Place::folder(m_dir.path()) << QStringList{a} << std::optional<QSet<QString>>(QSet<QString>{})
            << QStringList{m_dir.path()};
        QTest::newRow("given ids") << Place::folder(m_dir.path()) << QStringList{a}
                                   << std::optional<QSet<QString>>(QSet<QString>{b}) << QStringList{b};
        // Home and search places have no folder to fall back to, so with nothing selected the hook
        // is never called.
        QTest::newRow("nothing on the home page") << Place::home() << QStringList{} << std::optional<QSet<QString>>()
                                                  << QStringList{};
        QTest::newRow("nothing in search results") << Place::search(u"x"_s, m_dir.path()) << QStringList{}
                                                   << std::optional<QSet<QString>>() << QStringList{};
    }
    void whichItemsTheModelAsksFor()
    {
        QFETCH(Place, place);
        QFETCH(QStringList, selected);
        QFETCH(std::optional<QSet<QString>>, ids);
        QFETCH(QStringList, asked);
        // The recorder captures calls by reference, so the hook is put back before the comparison,
        // where a failing QCOMPARE would return early and leave the global hook pointing at a dead
        // local.
        const auto kept = Hooks::showProperties;
        QList<QStringList> calls;
        Hooks::showProperties = [&calls](const QStringList& paths) { calls.append(paths); };
        TarrowState state(place);
        // The selection becomes a set, so the row's order is lost here; only the sorting seen in
        // asked decides the hook's order.
        state.setSelection(QSet<QString>(selected.cbegin(), selected.cend()));
        state.showProperties(ids);
        Hooks::showProperties = kept;
        // Expects exactly one call carrying the whole list, or none when asked is empty.
        QCOMPARE(calls, asked.isEmpty() ? QList<QStringList>{} : QList<QStringList>{asked});
    }

    void theSameItemsInAnyOrderShareOneWindow()
    {
        // The registry keys windows by the set of paths, so b,a and later a,b share one window and
        // one model, while a different set opens a second.
        TarrowState state(Place::folder(m_dir.path()));
        state.setSelection({path(u"b.txt"_s), path(u"a.txt"_s)});
        state.showProperties();
        QCOMPARE(PropertiesWindows::shared().count(), 1);
        // Looked up in the other order than it was shown in, which also checks that the key
        // ignores order.
        QDialog* first = PropertiesWindows::shared().window({path(u"a.txt"_s), path(u"b.txt"_s)});
        QVERIFY(first);
        // Several items give a bare title; a single item gives a title naming it, as the a.txt
        // window below shows.
        QCOMPARE(first->windowTitle(), u"Propriedades"_s);

        state.setSelection({path(u"a.txt"_s), path(u"b.txt"_s)});
        state.showProperties();
        QCOMPARE(PropertiesWindows::shared().count(), 1);
        // Asking again for an open set reuses its model rather than starting a second count.
        QCOMPARE(PropertiesModel::running().size(), 1);

        state.setSelection({path(u"a.txt"_s)});
        state.showProperties();
        QCOMPARE(PropertiesWindows::shared().count(), 2);
        QCOMPARE(PropertiesWindows::shared().window({path(u"a.txt"_s)})->windowTitle(), u"Propriedades de a.txt"_s);
    }

    void everyWayOfClosingEndsTheCount_data()
    {
        // Each row names one way a person can dismiss the window, handled by a branch below; none
        // of them comes with a change.
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << u"close"_s;
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("Cancelar") << u"cancel"_s;
        QTest::newRow("Return") << u"return"_s;
    }
    void everyWayOfClosingEndsTheCount()
    {
        QFETCH(QString, how);
        const QStringList paths{path(u"folder"_s)};
        PropertiesWindows::shared().show(paths);
        // QPointer turns null once the dialog is deleted, which QTRY_VERIFY waits for below.
        QPointer<QDialog> window = PropertiesWindows::shared().window(paths);
        QVERIFY(window);
        // running() maps the path list to its live model; holding it by QPointer lets the test see
        // both its cancellation and its deletion.
        QPointer<PropertiesModel> model = PropertiesModel::running().value(paths);
        QVERIFY(model);
        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);

        if (how == u"close"_s)
            window->close();
        else if (how == u"escape"_s)
            QTest::keyClick(window, Qt::Key_Escape);
        else if (how == u"return"_s)
            QTest::keyClick(window, Qt::Key_Return);
        else
            part<QPushButton>(window, u"cancel"_s)->click();

        // Hiding, leaving the registry, dropping out of running() and cancelling all happen before
        // any event is processed; only the deletion is deferred.
        QVERIFY(!window->isVisible());
        QCOMPARE(PropertiesWindows::shared().count(), 0);
        QVERIFY(PropertiesModel::running().isEmpty());
        QVERIFY(model->isCancelled());
        QTRY_VERIFY(!window);
        QVERIFY(!model);
        // Nothing was changed, so nothing was written or announced.
        QCOMPARE(posted.count(), 0);

        // Showing the same paths again must give a fresh window and model, so the closed entry
        // left no stale key behind.
        PropertiesWindows::shared().show(paths);
        QVERIFY(PropertiesWindows::shared().window(paths));
        QVERIFY(PropertiesModel::running().value(paths));
    }

    // The first window opens with no active window and should be centred on the primary screen;
    // the second opens while a plain widget is active and should sit 60 pixels right and down from
    // it, at the view's fixed size.
    void placedBesideTheActiveWindowOrCentred()
    {
        // Needs no window left active by an earlier test, or the centred case would not apply.
        QVERIFY(!QApplication::activeWindow());
        PropertiesWindows::shared().show({path(u"a.txt"_s)});
        QDialog* centred = PropertiesWindows::shared().window({path(u"a.txt"_s)});
        // Give or take the frame, which the platform adds after placing.
        const QPoint offCentre = centred->frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
        // The distance is the sum of the absolute x and y offsets; the failure message prints
        // both.
        QVERIFY2(offCentre.manhattanLength() <= 4, qPrintable(u"%1,%2"_s.arg(offCentre.x()).arg(offCentre.y())));

        QWidget browser;
        browser.resize(500, 400);
        browser.move(100, 100);
        browser.show();
        browser.activateWindow();
        // Activation goes through the window system, so the test waits until browser is really
        // active before the next show asks for the active window.
        QVERIFY(QTest::qWaitForWindowActive(&browser));
        PropertiesWindows::shared().show({path(u"b.txt"_s)});
        QDialog* beside = PropertiesWindows::shared().window({path(u"b.txt"_s)});
        // Both positions are frame corners, so the frame's thickness drops out of the 60-pixel
        // offset.
        QCOMPARE(beside->frameGeometry().topLeft(), browser.frameGeometry().topLeft() + QPoint(60, 60));
        QCOMPARE(beside->size(), QSize(PropertiesView::kWidth, PropertiesView::kHeight));
    }

    void rowsFollowTheItems_data()
    {
        // Which optional rows show depends on the items: contents only when a folder is among
        // them, the dates block only for a single item.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("contents");
        QTest::addColumn<bool>("dates");
        QTest::newRow("one file") << QStringList{u"a.txt"_s} << false << true;
        QTest::newRow("one folder") << QStringList{u"folder"_s} << true << true;
        QTest::newRow("two items") << QStringList{u"a.txt"_s, u"folder"_s} << true << false;
    }
    void rowsFollowTheItems()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, contents);
        QFETCH(bool, dates);
        QStringList paths;
        for (const QString& name : names)
            paths.append(path(name));
        PropertiesWindows::shared().show(paths);
        QDialog* window = PropertiesWindows::shared().window(paths);
        // These four rows show in every row of data.
        QVERIFY(visible(window, u"kindRow"_s));
        QVERIFY(visible(window, u"locationRow"_s));
        QVERIFY(visible(window, u"sizeRow"_s));
        QVERIFY(visible(window, u"onDiskRow"_s));
        QCOMPARE(visible(window, u"contentsRow"_s), contents);
        QCOMPARE(visible(window, u"datesDivider"_s), dates);
        QCOMPARE(visible(window, u"modifiedRow"_s), dates);
        QCOMPARE(visible(window, u"accessedRow"_s), dates);
        // Opens-with must be absent for a folder or several items; for a single file the test
        // leaves it unchecked.
        if (names.size() > 1 || names.constFirst() == u"folder"_s)
            QVERIFY(!visible(window, u"opensWithRow"_s));

        // While the count goes on both sizes carry "…"; its final totals drop it.
        QVERIFY(shown(window, u"size"_s).endsWith(u"…"_s));
        QVERIFY(shown(window, u"onDisk"_s).endsWith(u"…"_s));
        // QTRY_VERIFY polls with events processed, letting the background count finish; the
        // on-disk total is then read once, since the two drop the ellipsis together.
        QTRY_VERIFY(!shown(window, u"size"_s).endsWith(u"…"_s));
        QVERIFY(!shown(window, u"onDisk"_s).endsWith(u"…"_s));
        if (names == QStringList{u"a.txt"_s})
            QCOMPARE(shown(window, u"size"_s), u"4 bytes (4 bytes)"_s);
        if (names == QStringList{u"folder"_s})
            QCOMPARE(shown(window, u"contents"_s), u"1 arquivo, 1 pasta"_s);
        // a.txt plus folder gives 2 files and 2 folders: the chosen folder counts itself, and
        // inside it one.txt and inner add one of each.
        if (names.size() == 2)
            QCOMPARE(shown(window, u"contents"_s), u"2 arquivos, 2 pastas"_s);
    }

    // Both numbers of a size line are written one way, the system's, in a Portuguese window
    // too: never a decimal comma beside a grouping comma.
    void aSizeLineWritesBothNumbersOneWay()
    {
        const QString big = path(u"grande.bin"_s);
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 2,474,999 bytes is 2.474999 million, which the expected text shows as 2.5 MB with one
        // decimal, so MB here is decimal millions; the exact byte count follows in brackets.
        QVERIFY(file.resize(2'474'999));
        file.close();
        PropertiesWindows::shared().show({big});
        QDialog* window = PropertiesWindows::shared().window({big});
        // The expected numbers are formatted with the system locale, not Portuguese, so the check
        // holds whatever the machine's locale is.
        const QLocale system = QLocale::system();
        QTRY_COMPARE(shown(window, u"size"_s),
                     system.toString(2.5, 'f', 1) + u" MB ("_s + system.toString(2'474'999) + u" bytes)"_s);
        QFile::remove(big);
    }

    void applyIsEnabledOnlyWithAChange()
    {
        // Apply follows whether the pending state differs from the file: hidden toggled on and
        // back off disables it again, and since no .hidden list appears, nothing was written.
        const QStringList paths{path(u"a.txt"_s)};
        PropertiesWindows::shared().show(paths);
        QDialog* window = PropertiesWindows::shared().window(paths);
        auto* apply = part<QPushButton>(window, u"apply"_s);
        auto* hidden = part<QCheckBox>(window, u"hidden"_s);
        QVERIFY(!apply->isEnabled());
        QVERIFY(hidden->isEnabled());
        hidden->click();
        QTRY_VERIFY(apply->isEnabled());
        hidden->click();
        QTRY_VERIFY(!apply->isEnabled());
        QVERIFY(!QFile::exists(path(u".hidden"_s)));
    }

    void hiddenIsDisabledForADotName()
    {
        // A dot-named item in the selection disables the box, even beside a plain file.
        const QStringList paths{path(u".dot"_s), path(u"a.txt"_s)};
        PropertiesWindows::shared().show(paths);
        QVERIFY(!part<QCheckBox>(PropertiesWindows::shared().window(paths), u"hidden"_s)->isEnabled());
    }

    void aFailedApplyAlertsAndStaysPending()
    {
        // Stages a change, deletes the file, then presses OK: the write fails, one change
        // notification is still posted, an alert shows the error, and after it is dismissed the
        // window stays open with the change pending.
        const QString gone = path(u"gone"_s);
        TestFiles::touch(gone);
        PropertiesWindows::shared().show({gone});
        QDialog* window = PropertiesWindows::shared().window({gone});
        part<QCheckBox>(window, u"locked"_s)->click();
        QVERIFY(QFile::remove(gone));
        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);
        // The view is found by type alone: findChild with an empty name matches any object name.
        auto* view = part<PropertiesView>(window, QString());
        QVERIFY(view);

        part<QPushButton>(window, u"ok"_s)->click();
        // One notification is posted even though the write failed.
        QTRY_COMPARE(posted.count(), 1);
        QTRY_VERIFY(view->alert());
        QMessageBox* alert = view->alert();
        QCOMPARE(alert->windowTitle(), u"Pelmora"_s);
        // The message is the item's name followed by the failure's reason.
        QCOMPARE(alert->text(), u"gone: Arquivo ou pasta inexistente"_s);
        // Plain text keeps a name with markup, like the fixture's tagged name, from being read as
        // HTML.
        QCOMPARE(alert->textFormat(), Qt::PlainText);
        alert->buttons().constFirst()->click();
        QTRY_VERIFY(!view->alert());
        QVERIFY(window->isVisible());
        // Apply comes back enabled after the alert, so the same change can be tried again.
        QTRY_VERIFY(part<QPushButton>(window, u"apply"_s)->isEnabled());
        QVERIFY(part<QCheckBox>(window, u"locked"_s)->isChecked());
    }

    // OK writes in the background and closes the window once the writes have succeeded; a
    // second click meanwhile starts nothing more.
    void okClosesOnceTheChangeIsWritten()
    {
        const QStringList paths{path(u"a.txt"_s)};
        PropertiesWindows::shared().show(paths);
        QPointer<QDialog> window = PropertiesWindows::shared().window(paths);
        part<QCheckBox>(window, u"hidden"_s)->click();
        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);
        auto* ok = part<QPushButton>(window, u"ok"_s);
        ok->click();
        // The second click comes while the first write is running and must start nothing, so
        // exactly one notification follows.
        ok->click();
        // click returns before the write finishes, so the window is still up here; QTRY_VERIFY
        // then waits for its deletion.
        QVERIFY(window->isVisible());
        QTRY_VERIFY(!window);
        QCOMPARE(posted.count(), 1);
        // Hiding a file writes its name, followed by a newline, into a .hidden file in its folder.
        QCOMPARE(TestFiles::read(path(u".hidden"_s)), QByteArray("a.txt\n"));
        QVERIFY(QFile::remove(path(u".hidden"_s)));
    }

    void namesShowLiterally()
    {
        // A name holding HTML tags must show character for character in plain text format, not as
        // bold text with a line break.
        const QStringList paths{path(u"<b>negrito<br>.txt"_s)};
        PropertiesWindows::shared().show(paths);
        auto* name = part<ClampedLabel>(PropertiesWindows::shared().window(paths), u"name"_s);
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(name->fullText(), u"<b>negrito<br>.txt"_s);
    }
};

PELMORA_WIDGETS_TEST_MAIN(PropertiesWindowsTest)
#include "tst_propertieswindows.moc"
