/*
 * Tests InlineNameField, the editor used to rename an item in place. The first tests check which
 * part of a name is selected at first and how the field starts up: focused, with its height taken
 * from the size it is given. The next tests check how editing ends: Return, Tab and a focus loss
 * to another control deliver the text once, Escape delivers an empty result, and a window switch,
 * a popup, a detached field or a hidden field deliver nothing. The last two tests use real views
 * over a TarrowState. They show that the rename draft kept by the state reopens the editor after
 * the rows are reset or the view mode changes.
 */
#include <QApplication>

#include "TestEnvironment.h"
#include "content/DetailsView.h"
#include "content/FolderView.h"
#include "content/IconsView.h"
#include "content/InlineNameField.h"
#include "model/TarrowState.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTemporaryDir>

using Result = std::optional<QString>;

namespace {
// A field in a shown window beside another control that can take the focus.
struct FieldFixture {
    // The window is the parent of both controls, so they are destroyed along with it.
    QWidget window;
    QLineEdit* other = nullptr;
    InlineNameField* field = nullptr;
    QList<Result> done;
    QStringList typed;

    explicit FieldFixture(const QString& name = QStringLiteral("photo.jpeg"))
    {
        other = new QLineEdit(&window);
        other->move(0, 40);
        // The text-changed callback appends each new text to `typed`; the end callback appends
        // each result to `done`, where an empty optional means the edit was cancelled.
        field = new InlineNameField(
            name, false, 13, false, [this](const QString& text) { typed.append(text); },
            [this](const Result& text) { done.append(text); }, &window);
        window.show();
        // The window must be exposed before the field can take the focus that the tests wait for.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};
} // namespace

class TestNameEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialSelection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<int>("length");
        QTest::newRow("photo.jpeg") << "photo.jpeg" << false << 5;
        // A folder's name is selected whole, dot and all.
        QTest::newRow("folder Backups.2024 whole") << "Backups.2024" << true << 12;
        // Counted in UTF-16 units: the emoji takes two.
        QTest::newRow("emoji name") << QString::fromUtf8("\xF0\x9F\x98\x80 férias.png") << false << 9;
        // A leading dot does not start an extension, so all 6 characters are selected.
        QTest::newRow(".zshrc has no extension") << ".zshrc" << false << 6;
        // Only the last extension is left out: "backup.tar" is 10 characters.
        QTest::newRow("backup.tar.gz up to the last extension") << "backup.tar.gz" << false << 10;
        QTest::newRow("no extension") << "README" << false << 6;
        // "Relatório.final" is 9 + 1 + 5 = 15 characters; "ó" is a single UTF-16 unit.
        QTest::newRow("Relatório.final.pdf") << "Relatório.final.pdf" << false << 15;
    }

    void initialSelection()
    {
        QFETCH(QString, name);
        QFETCH(bool, isFolder);
        QFETCH(int, length);
        QCOMPARE(InlineNameField::initialSelectionLength(name, isFolder), length);
    }

    void opensFocusedWithTheBaseNameSelected()
    {
        FieldFixture f;
        QTRY_VERIFY(f.field->hasFocus());
        QCOMPARE(f.field->selectedText(), QStringLiteral("photo"));
        // The height is the 13 passed to the constructor plus 8.
        QCOMPARE(f.field->height(), 13 + 8);
    }

    void returnCommitsOnceEvenWhenTheFocusLeavesAfterwards()
    {
        FieldFixture f;
        QTRY_VERIFY(f.field->hasFocus());
        // Typing replaces the selected "photo", so the extension stays and each change reaches
        // `typed`.
        QTest::keyClicks(f.field, QStringLiteral("beach"));
        QCOMPARE(f.typed.last(), QStringLiteral("beach.jpeg"));
        QTest::keyClick(f.field, Qt::Key_Return);
        QVERIFY(f.done.isEmpty()); // delivered after the current event
        // Moving the focus away after Return must not deliver a second result.
        f.other->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(f.done.size(), 1);
        QCOMPARE(f.done.first(), Result(QStringLiteral("beach.jpeg")));
        // Leaves time for a late second delivery to arrive before checking that there is still
        // only one.
        QTest::qWait(20);
        QCOMPARE(f.done.size(), 1);
    }

    void escapeCancels()
    {
        FieldFixture f;
        QTRY_VERIFY(f.field->hasFocus());
        QTest::keyClicks(f.field, QStringLiteral("x"));
        QTest::keyClick(f.field, Qt::Key_Escape);
        QTRY_COMPARE(f.done.size(), 1);
        // An empty optional is the cancel result, even though "x" was typed.
        QCOMPARE(f.done.first(), Result());
    }

    void tabCommits()
    {
        FieldFixture f;
        QTRY_VERIFY(f.field->hasFocus());
        QTest::keyClick(f.field, Qt::Key_Tab);
        QTRY_COMPARE(f.done.size(), 1);
        // Tab commits the name unchanged, since nothing was typed.
        QCOMPARE(f.done.first(), Result(QStringLiteral("photo.jpeg")));
    }

    void focusLostToAnotherControlCommits()
    {
        FieldFixture f;
        QTRY_VERIFY(f.field->hasFocus());
        f.other->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(f.done.size(), 1);
        QCOMPARE(f.done.first(), Result(QStringLiteral("photo.jpeg")));
    }

    void windowSwitchPopupAndDetachingDoNotEnd_data()
    {
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::addColumn<bool>("detach");
        QTest::newRow("window switch") << Qt::ActiveWindowFocusReason << false;
        QTest::newRow("popup") << Qt::PopupFocusReason << false;
        QTest::newRow("detached field") << Qt::MouseFocusReason << true;
    }

    void windowSwitchPopupAndDetachingDoNotEnd()
    {
        QFETCH(Qt::FocusReason, reason);
        QFETCH(bool, detach);
        FieldFixture f;
        QTRY_VERIFY(f.field->hasFocus());
        if (detach)
            f.field->detach();
        // The focus-out event is sent straight to the field with the chosen reason, without moving
        // the real focus.
        QFocusEvent out(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(f.field, &out);
        QTest::qWait(20);
        QVERIFY(f.done.isEmpty());
    }

    void hiddenFieldDoesNotEnd()
    {
        FieldFixture f;
        QTRY_VERIFY(f.field->hasFocus());
        f.field->hide();
        QTest::qWait(20);
        // Hiding the field is not an end of editing.
        QVERIFY(f.done.isEmpty());
    }

    // The view's rows are reset while the name is edited (a reload, a new sort): the editor
    // comes back over the same item with what was typed.
    void editorReopensFromTheDraftAfterAReset()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TarrowState state(Place::folder(dir.path()));
        QTRY_COMPARE(state.items().size(), 1);
        DetailsView view(&state);
        view.resize(800, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // Setting the renaming item on the state is what makes the view open an editor over its
        // row.
        state.setRenaming(state.items().first());
        InlineNameField* field = nullptr;
        // The assignment inside the condition keeps the field that was found for the checks below.
        QTRY_VERIFY((field = view.findChild<InlineNameField*>()) && field->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("notes.txt"));
        QCOMPARE(field->selectedText(), QStringLiteral("notes"));
        QTest::keyClicks(field, QStringLiteral("diary"));
        // The draft is kept by the state, so it outlives any one editor widget.
        QCOMPARE(state.inPlaceRename().renameDraft(), std::optional<QString>(QStringLiteral("diary.txt")));

        // A new sort order resets the rows; a change of the items alone would only publish rows.
        state.setSortOrder({SortComparator{SortComparator::Field::modified}});
        // A different editor appears, so the old one was replaced rather than kept through the
        // reset.
        QTRY_VERIFY(view.findChild<InlineNameField*>() && view.findChild<InlineNameField*>() != field);
        QCOMPARE(view.findChild<InlineNameField*>()->text(), QStringLiteral("diary.txt"));
        // The rename is still for the same item after the reset.
        QCOMPARE(state.renaming(), std::optional<FileItem>(state.items().first()));

        state.setRenaming(std::nullopt);
        // Clearing the renaming item on the state removes the editor from the view.
        QTRY_VERIFY(!view.findChild<InlineNameField*>());
    }

    // A new view mode makes a new listing view: the rename stays open and the new view's
    // editor starts from the draft.
    void editorFollowsAChangeOfViewMode()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TarrowState state(Place::folder(dir.path()));
        QTRY_COMPARE(state.items().size(), 1);
        // Set before the FolderView is made, so the rename starts in the details view.
        state.setViewMode(ViewMode::details);
        FolderView view(&state);
        view.resize(800, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        state.setRenaming(state.items().first());
        InlineNameField* field = nullptr;
        QTRY_VERIFY((field = view.findChild<InlineNameField*>()) && field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("diary"));

        state.setViewMode(ViewMode::largeIcons);
        // After the change the editor lives inside an IconsView, which has to exist and hold a
        // field.
        QTRY_VERIFY(view.findChild<IconsView*>() && view.findChild<IconsView*>()->findChild<InlineNameField*>());
        InlineNameField* moved = view.findChild<IconsView*>()->findChild<InlineNameField*>();
        QCOMPARE(moved->text(), QStringLiteral("diary.txt"));
        QTRY_VERIFY(moved->hasFocus());
        // The change of view mode did not end the rename.
        QVERIFY(state.renaming().has_value());
    }
};

PELMORA_WIDGETS_TEST_MAIN(TestNameEditor)
#include "tst_nameeditor.moc"
