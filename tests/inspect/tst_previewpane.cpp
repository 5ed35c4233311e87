/*
 * Tests the preview pane, a widget built over a listed window's state. Each test changes the
 * selection through that state and then finds the pane's child widgets by object name to see which
 * part shows and what it says. init builds a fresh state for the temporary folder and a pane on
 * it. cleanup destroys both, runs pending deferred deletes and releases the FIFO. The folder holds
 * two folders, an empty file, a two-line text, a PNG, a FIFO and a link to /dev/zero, and the
 * expected texts are Brazilian Portuguese unless a test switches the language.
 */
#include <QApplication>

#include "AppliedTheme.h"
#include "ListedWindow.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "inspect/ClampedLabel.h"
#include "inspect/FilePreview.h"
#include "inspect/PreviewPane.h"
#include "look/PlatformColours.h"
#include "model/Formatters.h"
#include "model/Lang.h"
#include "platform/FileDates.h"
#include "platform/Paths.h"
#include "platform/PreviewReader.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

#include <fcntl.h>

using namespace Qt::StringLiterals;

class PreviewPaneTest : public QObject {
    Q_OBJECT
private:
    // Holds the fixture files for the whole test case; the per-test state and pane are rebuilt
    // over it in init.
    QTemporaryDir m_dir;
    std::unique_ptr<TarrowState> m_state;
    std::unique_ptr<PreviewPane> m_pane;

    // Canonical, so the paths built here match the ids the state gives its items.
    QString folder() const { return Paths::canonical(m_dir.path()); }
    QString path(const QString& name) const { return Paths::child(folder(), name); }

    // Replaces the whole selection with the full paths of the given names; an empty list clears
    // it.
    void select(const QStringList& names)
    {
        QSet<QString> ids;
        for (const QString& name : names)
            ids.insert(path(name));
        m_state->setSelection(ids);
    }

    // Visibility is judged relative to the pane, so the answer does not depend on the pane's
    // window being exposed; findChild takes the first child with that name.
    bool shows(const QString& name) const
    {
        const QWidget* widget = m_pane->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(m_pane.get());
    }

    // Labels of an old page can still share the name until they are deleted, so only a visible one
    // counts; a null text means none is visible.
    QString textOf(const QString& name) const
    {
        for (const QLabel* label : m_pane->findChildren<QLabel*>(name)) {
            if (label->isVisibleTo(m_pane.get()))
                return label->text();
        }
        return QString();
    }

    // The value of a details row; a null text when the row is not shown.
    QString row(const QString& name) const
    {
        const QWidget* pair = m_pane->findChild<QWidget*>(name);
        if (!pair || !pair->isVisibleTo(m_pane.get()))
            return QString();
        const auto* value = pair->findChild<ClampedLabel*>(u"value"_s);
        return value ? value->fullText() : QString();
    }

    // The pane's widgets from an earlier redraw go at the next turn of the event loop.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private Q_SLOTS:
    // The language is set before any pane exists, so every pane built later words its texts in
    // Portuguese.
    void initTestCase()
    {
        Lang::setPreferredLanguagesForTesting(QStringList{u"pt-BR"_s});
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(folder()).mkdir(u"Pasta A"_s));
        QVERIFY(QDir(folder()).mkdir(u"Pasta B"_s));
        TestFiles::touch(path(u"empty.txt"_s));
        TestFiles::write(path(u"note.txt"_s), "hello\nworld\n");
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(path(u"photo.png"_s)));
        TestFiles::fifo(path(u"pipe.txt"_s));
        // The link gives a .txt name whose reading never reaches an end.
        QVERIFY(QFile::link(u"/dev/zero"_s, path(u"zero.txt"_s)));
    }

    void init()
    {
        m_state = listedWindow(folder());
        QVERIFY(m_state);
        // Seven entries: the two folders and the five files made in initTestCase.
        QCOMPARE(m_state->items().size(), 7);
        m_pane = std::make_unique<PreviewPane>(m_state.get());
        m_pane->resize(300, 700);
        m_pane->show();
    }

    void cleanup()
    {
        // The pane goes first because it was handed a raw pointer to the state.
        m_pane.reset();
        m_state.reset();
        settle();
        // Runs after every test, not only the one that selects the FIFO.
        TestFiles::releaseFifo(path(u"pipe.txt"_s));
    }

    // Each row names the one part among hint, itemIcon, previewFrame and count that must show, the
    // size expected in the details row or, for several items, in the total, and the count text.
    void selectionTable_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("gallery");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("count");

        const QString none;
        QTest::newRow("nothing") << QStringList() << none << false << u"hint"_s << none << none;
        QTest::newRow("a folder") << QStringList{u"Pasta A"_s} << none << false << u"itemIcon"_s << none << none;
        // note.txt holds "hello\nworld\n", which is 12 bytes.
        QTest::newRow("a file") << QStringList{u"note.txt"_s} << none << false << u"previewFrame"_s
                                << Formatters::bytes(12) << none;
        QTest::newRow("an empty file") << QStringList{u"empty.txt"_s} << none << false << u"previewFrame"_s
                                       << Formatters::bytes(0) << none;
        QTest::newRow("two folders and an empty file")
            << QStringList{u"Pasta A"_s, u"Pasta B"_s, u"empty.txt"_s} << none << false << u"count"_s << none
            << u"3 itens selecionados"_s;
        // The total adds note.txt's 12 bytes to the PNG's size as read from disk.
        QTest::newRow("two files") << QStringList{u"note.txt"_s, u"photo.png"_s} << none << false << u"count"_s
                                   << Formatters::bytes(12 + QFileInfo(path(u"photo.png"_s)).size())
                                   << u"2 itens selecionados"_s;
        // The filter "Pasta" hides note.txt, yet it still counts as selected and its 12 bytes
        // still make the total.
        QTest::newRow("a selected item the filter hides") << QStringList{u"Pasta A"_s, u"note.txt"_s} << u"Pasta"_s
                                                          << false << u"count"_s << Formatters::bytes(12)
                                                          << u"2 itens selecionados"_s;
        // The gallery lists none of the folder's items, so the selected photo shows nothing and
        // the hint appears.
        QTest::newRow("the gallery") << QStringList{u"photo.png"_s} << none << true << u"hint"_s << none << none;
    }

    void selectionTable()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, filter);
        QFETCH(bool, gallery);
        QFETCH(QString, content);
        QFETCH(QString, size);
        QFETCH(QString, count);
        if (gallery) {
            m_state->go(Place::gallery());
            // The switch of place lands later, so the item list is polled until it is empty.
            QTRY_VERIFY(m_state->items().isEmpty());
        }
        m_state->setSearch(filter);
        select(selected);
        // Without this, findChild could still reach pages left from earlier redraws.
        settle();

        // Exactly the expected part shows, and the other three are hidden.
        for (const QString& part : {u"hint"_s, u"itemIcon"_s, u"previewFrame"_s, u"count"_s})
            QCOMPARE(shows(part), part == content);
        // A preview widget exists only while the preview frame is the content.
        QCOMPARE(m_pane->preview() != nullptr, content == u"previewFrame"_s);
        if (content == u"count"_s) {
            QCOMPARE(textOf(u"count"_s), count);
            QCOMPARE(textOf(u"total"_s), size);
        } else {
            // row() gives a null text when the size row is hidden, which matches the empty
            // expectation for the hint and a folder.
            QCOMPARE(row(u"sizeRow"_s), size);
        }
        if (content == u"hint"_s)
            QCOMPARE(textOf(u"hint"_s), u"Selecione um arquivo para visualizar."_s);
    }

    // The pane is tinted with the primary colour at 2.5 % over the window, in both appearances,
    // also below its content, wherever the page shown leaves it empty.
    void backgroundIsTinted_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QStringList>("selected");
        for (const QString& theme : {u"light"_s, u"dark"_s}) {
            QTest::addRow("%s, nothing selected", qPrintable(theme)) << theme << QStringList();
            QTest::addRow("%s, a file", qPrintable(theme)) << theme << QStringList{u"note.txt"_s};
        }
    }
    void backgroundIsTinted()
    {
        QFETCH(QString, theme);
        QFETCH(QStringList, selected);
        const AppliedTheme applied(theme);
        // A pane made in the appearance, as a window's is at its start.
        m_pane = std::make_unique<PreviewPane>(m_state.get());
        m_pane->resize(300, 700);
        m_pane->show();
        select(selected);
        settle();

        const QPalette& colours = m_pane->palette();
        const QColor window = colours.color(QPalette::Window);
        // The expected colour is the tint alpha-blended over the window colour, channel by
        // channel: tint × a + window × (1 − a). If the tint carries a = 0.025, a window channel of
        // 1.0 under a tint channel of 0 gives 0.975.
        const QColor tint = PlatformColours::faded(PlatformColours::primary(colours), 0.025);
        const qreal a = tint.alphaF();
        const QColor expected = QColor::fromRgbF(tint.redF() * a + window.redF() * (1 - a),
                                                 tint.greenF() * a + window.greenF() * (1 - a),
                                                 tint.blueF() * a + window.blueF() * (1 - a));
        // Without a difference here, the check below could not tell a tinted pane from a bare one.
        QVERIFY(expected != window);
        const QImage image = m_pane->grab().toImage();
        // Both points are near the bottom, below any content: one close to the lower left corner
        // and one 20 pixels above the bottom in the middle. A difference of one per channel allows
        // for rounding.
        for (const QPoint& empty : {QPoint(4, image.height() - 4), QPoint(image.width() / 2, image.height() - 20)}) {
            const QColor seen = image.pixelColor(empty);
            QVERIFY2(std::abs(seen.red() - expected.red()) <= 1 && std::abs(seen.green() - expected.green()) <= 1
                         && std::abs(seen.blue() - expected.blue()) <= 1,
                     qPrintable(u"%1 at (%2, %3), where the tint over %4 is %5"_s.arg(seen.name()).arg(empty.x()).arg(
                         empty.y()).arg(window.name(), expected.name())));
        }
    }

    void detailsOfOneItem()
    {
        select({u"note.txt"_s});
        // The expected kind and date come from the state's own item, so they follow its values
        // rather than being recomputed here.
        const FileItem item = m_state->selectedItems().first();
        // fullText is compared because the label may clamp what it draws.
        QCOMPARE(m_pane->findChild<ClampedLabel*>(u"itemName"_s)->fullText(), u"note.txt"_s);
        QCOMPARE(textOf(u"itemKind"_s), item.kind);
        QCOMPARE(row(u"modifiedRow"_s), Formatters::date().format(item.modified));
        // The location row shows only the last name of the folder, not its whole path.
        QCOMPARE(row(u"locationRow"_s), Paths::fileName(folder()));
        // The creation date is read aside and shows where the file system records one.
        const std::optional<QDateTime> created = FileDates::birthTime(AT_FDCWD, Paths::encoded(item.id).constData());
        if (created)
            QTRY_COMPARE(row(u"createdRow"_s), Formatters::date().format(*created));
        else
            QVERIFY(row(u"createdRow"_s).isNull());
    }

    void englishTexts()
    {
        Lang::setPreferredLanguagesForTesting(QStringList{u"en-US"_s});
        // An empty selection brings up the hint, which is re-read in English.
        m_state->setSelection({});
        QCOMPARE(textOf(u"hint"_s), u"Select a file to preview."_s);
        select({u"note.txt"_s, u"empty.txt"_s});
        settle();
        QCOMPARE(textOf(u"count"_s), u"2 items selected"_s);
        // Restores the case's language for the tests that follow.
        Lang::setPreferredLanguagesForTesting(QStringList{u"pt-BR"_s});
    }

    // A text of one long line reaches the text view cut to a line the window lays out at once.
    void oneLongLineIsShownBounded()
    {
        QTemporaryDir dir;
        const QString file = Paths::child(dir.path(), u"one line.txt"_s);
        // 200 KiB of 'x' with no line break.
        TestFiles::write(file, QByteArray(200 * 1024, 'x'));
        FilePreview preview(280);
        preview.resize(276, 280);
        preview.setUrl(file);
        QTRY_VERIFY(!preview.isReading());
        QCOMPARE(preview.shown(), FilePreview::Shown::text);
        // The shown text is kLineCharacters x's followed by an ellipsis.
        QCOMPARE(preview.shownText(), QString(PreviewReader::kLineCharacters, u'x') + u'…');
    }

    // One preview widget follows the files selected one after another, showing the newest
    // even when an older read finishes later; a folder dismantles it.
    void previewFollowsTheSelection()
    {
        select({u"photo.png"_s});
        // A QPointer becomes null once the widget is deleted, which the end of the test relies on.
        const QPointer<FilePreview> preview = m_pane->preview();
        QVERIFY(preview);
        select({u"note.txt"_s});
        // The same widget is reused, with only its url changed.
        QCOMPARE(m_pane->preview(), preview.data());
        QCOMPARE(preview->url(), path(u"note.txt"_s));
        QTRY_VERIFY(!preview->isReading());
        QCOMPARE(preview->shown(), FilePreview::Shown::text);
        QCOMPARE(preview->shownText(), u"hello\nworld\n"_s);

        select({u"photo.png"_s});
        QTRY_COMPARE(preview->shown(), FilePreview::Shown::image);

        select({u"Pasta A"_s});
        // The pane drops the preview at once, but the widget itself goes only at the deferred
        // delete that settle() runs.
        QVERIFY(!m_pane->preview());
        settle();
        QVERIFY(preview.isNull());
    }

    // A pane shorter than all it would show keeps its fixed parts at their sizes; the long name
    // gives up lines instead, the last one it keeps ending in "…".
    void aShortPaneKeepsItsFixedParts_data()
    {
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<int>("paneHeight");
        QTest::addColumn<QString>("fixedPart");
        QTest::addColumn<int>("fixedHeight");
        // The file's preview frame is kPreviewHeight plus the padding on each side, in a 560-pixel
        // pane; the folder's icon is kIconSize plus 24 pixels on each side, in a 420-pixel pane.
        QTest::newRow("a file") << false << 560 << u"previewFrame"_s
                                << PreviewPane::kPreviewHeight + 2 * PreviewPane::kPreviewPadding;
        QTest::newRow("a folder") << true << 420 << u"itemIcon"_s << FilePreview::kIconSize + 2 * 24;
    }

    void aShortPaneKeepsItsFixedParts()
    {
        QFETCH(bool, isFolder);
        QFETCH(int, paneHeight);
        QFETCH(QString, fixedPart);
        QFETCH(int, fixedHeight);
        QTemporaryDir dir;
        // A name long enough to wrap over many lines at this width.
        const QString name = u"Relatório anual de atividades do departamento de pesquisa e desenvolvimento de produtos"_s;
        if (isFolder)
            QVERIFY(QDir(dir.path()).mkdir(name));
        else
            TestFiles::write(Paths::child(dir.path(), name), "texto");
        std::unique_ptr<TarrowState> state = listedWindow(dir.path(), {name});
        QVERIFY(state);
        PreviewPane pane(state.get());
        pane.resize(300, paneHeight);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // Looked up at each try: the pane builds its parts anew as the item's values arrive.
        const auto fixedPartHeight = [&pane, &fixedPart] {
            const auto* fixed = pane.findChild<QWidget*>(fixedPart);
            return fixed ? fixed->height() : -1;
        };
        // Polled, since the heights settle only after the item's values arrive and the parts are
        // rebuilt.
        QTRY_COMPARE(fixedPartHeight(), fixedHeight);
        const auto itemName = [&pane] {
            const auto* label = pane.findChild<ClampedLabel*>(u"itemName"_s);
            return label ? label->text() : QString();
        };
        QTRY_VERIFY2(itemName().endsWith(u"…"_s), qPrintable(itemName()));
        const auto* label = pane.findChild<ClampedLabel*>(u"itemName"_s);
        QVERIFY(label);
        // Fewer than two line breaks: the name keeps at most two lines.
        QVERIFY(label->text().count(u'\n') < 2);
        // Every line the label shows lies inside it.
        QVERIFY(label->height() >= (label->text().count(u'\n') + 1) * label->fontMetrics().lineSpacing());
    }

    void specialFilesDoNotBlock_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a FIFO") << u"pipe.txt"_s;
        QTest::newRow("a link to an endless device") << u"zero.txt"_s;
    }

    // The read ends at once with the icon; the cleanup wakes a reader that blocked anyway,
    // so a failure fails the test instead of hanging it.
    void specialFilesDoNotBlock()
    {
        QFETCH(QString, name);
        select({name});
        QVERIFY(m_pane->preview());
        // Allows up to ten seconds before the read is taken as blocked.
        QTRY_VERIFY_WITH_TIMEOUT(!m_pane->preview()->isReading(), 10000);
        QCOMPARE(m_pane->preview()->shown(), FilePreview::Shown::icon);
    }
};

PELMORA_WIDGETS_TEST_MAIN(PreviewPaneTest)
#include "tst_previewpane.moc"
