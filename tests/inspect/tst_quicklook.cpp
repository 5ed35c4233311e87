/*
 * Checks the quick-look bridge between a listed folder window and the shared preview panel. Each
 * test opens a window on ten text files, f0 to f9, through listedWindow, and cleanup closes the
 * panel and drops the window. toggle opens the panel on the state's visible selection in window
 * order, or closes it. handle gets key events and returns whether it took them: with one item
 * previewed an arrow press moves the selection and the preview, while other keys, releases and
 * several-item previews go to the panel. urls() keeps the last opened list even when a later
 * toggle has nothing to show.
 */
#include <QApplication>

#include "ListedWindow.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "inspect/FilePreview.h"
#include "inspect/PreviewPanel.h"
#include "inspect/TarrowQuickLook.h"
#include "platform/Paths.h"

#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class QuickLookTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<TarrowState> m_state;

    // Ids are built on Paths::canonical of the folder, the same form listedWindow is given, so
    // they compare equal to the listing's keys.
    QString folder() const { return Paths::canonical(m_dir.path()); }
    QString path(const QString& name) const { return Paths::child(folder(), name); }

    QSet<QString> ids(const QStringList& names) const
    {
        QSet<QString> result;
        for (const QString& name : names)
            result.insert(path(name));
        return result;
    }

    static bool panelShown() { return PreviewPanel::exists() && PreviewPanel::shared().isVisible(); }

    // Hands a synthetic event straight to the bridge, bypassing the panel widget, and returns
    // whether the bridge took it.
    static bool press(int key, QEvent::Type type = QEvent::KeyPress)
    {
        QKeyEvent event(type, key, Qt::NoModifier);
        return TarrowQuickLook::shared().handle(&event);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Single-digit names sort the same as text and as numbers, so the window lists f0 to f9 in
        // that order, which the arrow rows rely on.
        for (int i = 0; i < 10; ++i)
            TestFiles::write(path(u"f%1.txt"_s.arg(i)), "text");
    }

    void init()
    {
        // A fresh window for each test; requiring all 10 items means the listing has loaded before
        // any selection is made.
        m_state = listedWindow(folder());
        QVERIFY(m_state);
        QCOMPARE(m_state->visibleItems().size(), 10);
    }

    void cleanup()
    {
        if (PreviewPanel::exists())
            PreviewPanel::shared().close();
        m_state.reset();
    }

    void arrowKeys_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("release");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("after");

        // Right and Down step forward, Left and Up back, one item at a time: from f4, Down gives
        // f5 and Up gives f3.
        QTest::newRow("Right: the next item") << QStringList{u"f0.txt"_s} << int(Qt::Key_Right) << false << true
                                             << QStringList{u"f1.txt"_s};
        QTest::newRow("Down: the next item") << QStringList{u"f4.txt"_s} << int(Qt::Key_Down) << false << true
                                            << QStringList{u"f5.txt"_s};
        QTest::newRow("Left: the previous item") << QStringList{u"f4.txt"_s} << int(Qt::Key_Left) << false << true
                                                << QStringList{u"f3.txt"_s};
        QTest::newRow("Up: the previous item") << QStringList{u"f4.txt"_s} << int(Qt::Key_Up) << false << true
                                              << QStringList{u"f3.txt"_s};
        // At either end the press is still taken, and the selection stays put instead of the key
        // reaching the panel.
        QTest::newRow("Right at the last item is eaten") << QStringList{u"f9.txt"_s} << int(Qt::Key_Right) << false
                                                        << true << QStringList{u"f9.txt"_s};
        QTest::newRow("Left at the first item is eaten") << QStringList{u"f0.txt"_s} << int(Qt::Key_Left) << false
                                                        << true << QStringList{u"f0.txt"_s};
        QTest::newRow("another key is the panel's") << QStringList{u"f4.txt"_s} << int(Qt::Key_A) << false << false
                                                   << QStringList{u"f4.txt"_s};
        QTest::newRow("a key release is the panel's") << QStringList{u"f4.txt"_s} << int(Qt::Key_Right) << true
                                                     << false << QStringList{u"f4.txt"_s};
        // With several items the panel steps among them itself, so the bridge declines and the
        // selection is left as it was.
        QTest::newRow("with three items the arrows are the panel's")
            << QStringList{u"f1.txt"_s, u"f2.txt"_s, u"f3.txt"_s} << int(Qt::Key_Right) << false << false
            << QStringList{u"f1.txt"_s, u"f2.txt"_s, u"f3.txt"_s};
    }

    void arrowKeys()
    {
        QFETCH(QStringList, selected);
        QFETCH(int, key);
        QFETCH(bool, release);
        QFETCH(bool, taken);
        QFETCH(QStringList, after);
        m_state->setSelection(ids(selected));
        TarrowQuickLook::shared().toggle(m_state.get());
        QVERIFY(panelShown());
        // The panel holds as many items as were selected, checked before the key is sent.
        QCOMPARE(PreviewPanel::shared().count(), selected.size());

        QCOMPARE(press(key, release ? QEvent::KeyRelease : QEvent::KeyPress), taken);
        QCOMPARE(m_state->selection(), ids(after));
        // With one item left selected, both the bridge's stored list and the panel's preview
        // follow it.
        if (after.size() == 1) {
            QCOMPARE(TarrowQuickLook::shared().urls(), QStringList{path(after.first())});
            QCOMPARE(PreviewPanel::shared().preview()->url(), path(after.first()));
        }
    }

    // Space opens the panel on the visible selection in the window's order and closes it
    // whatever is selected then.
    void toggleOpensAndCloses()
    {
        // Selected as f7, f2 but listed f2 first, so urls() follows window order rather than the
        // order of selection.
        m_state->setSelection(ids({u"f7.txt"_s, u"f2.txt"_s}));
        TarrowQuickLook::shared().toggle(m_state.get());
        QVERIFY(panelShown());
        QCOMPARE(TarrowQuickLook::shared().urls(), (QStringList{path(u"f2.txt"_s), path(u"f7.txt"_s)}));
        QCOMPARE(PreviewPanel::shared().preview()->url(), path(u"f2.txt"_s));
        // With several items the panel steps among them itself; the selection stays.
        QTest::keyClick(&PreviewPanel::shared(), Qt::Key_Right);
        QCOMPARE(PreviewPanel::shared().preview()->url(), path(u"f7.txt"_s));
        QCOMPARE(m_state->selection(), ids({u"f7.txt"_s, u"f2.txt"_s}));

        // An empty selection still closes an open panel.
        m_state->setSelection({});
        TarrowQuickLook::shared().toggle(m_state.get());
        QVERIFY(!panelShown());
    }

    void nothingToShow_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("gallery");
        // The filter f3 hides f2, leaving the selection nothing visible; the gallery row instead
        // empties the listing itself.
        QTest::newRow("the only selected item filtered out") << u"f3"_s << false;
        QTest::newRow("the gallery") << QString() << true;
    }

    // The panel stays closed, and what an earlier opening stored stays as it was.
    void nothingToShow()
    {
        QFETCH(QString, filter);
        QFETCH(bool, gallery);
        m_state->setSelection(ids({u"f5.txt"_s}));
        // Opening and closing on f5 stores f5 from a real opening, which the later empty toggle
        // must leave in urls().
        TarrowQuickLook::shared().toggle(m_state.get());
        TarrowQuickLook::shared().toggle(m_state.get());
        QVERIFY(!panelShown());
        if (gallery) {
            m_state->go(Place::gallery());
            // The place change loads in the background; waiting for an empty listing means the
            // selection names nothing shown.
            QTRY_VERIFY(m_state->items().isEmpty());
        }
        m_state->setSearch(filter);
        m_state->setSelection(ids({u"f2.txt"_s}));
        TarrowQuickLook::shared().toggle(m_state.get());
        QVERIFY(!panelShown());
        QCOMPARE(TarrowQuickLook::shared().urls(), QStringList{path(u"f5.txt"_s)});
    }

    // The previewed item gone from the listing: the arrows are taken and move nothing.
    void previewedItemGone()
    {
        // gone.txt is previewed, then deleted and the listing reloaded; with f1 selected, Right is
        // taken yet moves neither the selection nor the stored list, since the previewed item has
        // no place left to step from.
        TestFiles::write(path(u"gone.txt"_s), "x");
        m_state->reload();
        QTRY_COMPARE(m_state->visibleItems().size(), 11);
        m_state->setSelection(ids({u"gone.txt"_s}));
        TarrowQuickLook::shared().toggle(m_state.get());
        QVERIFY(QFile::remove(path(u"gone.txt"_s)));
        m_state->reload();
        QTRY_COMPARE(m_state->visibleItems().size(), 10);
        m_state->setSelection(ids({u"f1.txt"_s}));
        QVERIFY(press(Qt::Key_Right));
        QCOMPARE(m_state->selection(), ids({u"f1.txt"_s}));
        QCOMPARE(TarrowQuickLook::shared().urls(), QStringList{path(u"gone.txt"_s)});
    }

    // A closed window leaves the keys to the panel, as do events that are not key presses.
    void windowGoneOrNoKey()
    {
        m_state->setSelection(ids({u"f1.txt"_s}));
        TarrowQuickLook::shared().toggle(m_state.get());
        // A mouse event is not a key press, so the bridge refuses it.
        QEvent other(QEvent::MouseButtonPress);
        QVERIFY(!TarrowQuickLook::shared().handle(&other));
        // Dropping the state stands for the window closing; the bridge then declines keys although
        // the panel opened above.
        m_state.reset();
        QVERIFY(!press(Qt::Key_Right));
    }
};

PELMORA_WIDGETS_TEST_MAIN(QuickLookTest)
#include "tst_quicklook.moc"
