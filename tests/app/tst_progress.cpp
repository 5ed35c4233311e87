/*
 * Tests the progress panel for file operations: the percentage text, the panel's window flags and
 * labels, the difference between its close box and its cancel button, and that a copy shows a
 * panel only when it lasts. initTestCase routes the show hook into m_shown before showing the
 * panel, so the copy tests can tell whether a panel was requested. The long copy pauses the worker
 * through a progress probe and two semaphores so that cancel can be clicked mid-copy; cleanup
 * removes the probe and resets the language.
 */
#include "TestEnvironment.h"
#include "app/ProgressView.h"
#include "app/ProgressWindows.h"
#include "model/FileOperation.h"
#include "model/FileTransfer.h"
#include "model/Hooks.h"
#include "model/Lang.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Real data: the copier skips holes, so a file made by resize alone would copy at once.
void writeFile(const QString& path, qint64 size)
{
    // QVERIFY and QCOMPARE fail the test but return only from this helper, so the caller keeps
    // running after a failed write.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(QByteArray(size, 'p')), size);
}

} // namespace

class ProgressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void percentText_data();
    void percentText();
    void panelShowsTheOperation();
    void cancelButtonAndCloseBox();
    void shortCopyShowsNoPanel();
    void longCopyShowsAPanelThatCancelStops();

private:
    QTemporaryDir m_dir;
    // Every operation for which the show hook was called, cleared after each test.
    QList<FileOperation*> m_shown;
};

void ProgressTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Hooks::showProgress = [this](FileOperation* operation) {
        m_shown.append(operation);
        ProgressWindows::shared().show(operation);
    };
    Hooks::closeProgress = [](FileOperation* operation) { ProgressWindows::shared().close(operation); };
}

void ProgressTest::cleanup()
{
    // std::nullopt ends the override, so the next test starts with the default languages.
    Lang::setPreferredLanguagesForTesting(std::nullopt);
    // An empty probe stops later copies from blocking on the semaphores of a finished test.
    FileTransfer::setProgressProbeForTesting({});
    m_shown.clear();
}

void ProgressTest::percentText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("expected");
    // 0.427 gives 42, not 43, because the percentage is cut off rather than rounded.
    QTest::newRow("truncated, not rounded") << "pt-BR" << 0.427 << "42% concluído";
    // 0.29 times 100 is slightly below 29 in binary floating point, so cutting it off gives 28.
    QTest::newRow("0.29 is 28 in binary") << "pt-BR" << 0.29 << "28% concluído";
    QTest::newRow("never 100 before the end") << "pt-BR" << 0.999 << "99% concluído";
    QTest::newRow("start") << "pt-BR" << 0.0 << "0% concluído";
    QTest::newRow("end") << "pt-BR" << 1.0 << "100% concluído";
    QTest::newRow("English") << "en-US" << 0.427 << "42% complete";
}

void ProgressTest::percentText()
{
    QFETCH(QString, language);
    QFETCH(double, fraction);
    QFETCH(QString, expected);
    Lang::setPreferredLanguagesForTesting(QStringList{language});
    QCOMPARE(ProgressView::percentText(fraction), expected);
}

void ProgressTest::panelShowsTheOperation()
{
    Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt-BR")});
    // The detail text holds markup, which the labels below must show as plain text.
    FileOperation operation(QStringLiteral("Copiando 3 itens"), QStringLiteral("<b>para</b> Destino"), 3, 3000);
    operation.setFraction(0.427);
    ProgressWindows::shared().show(&operation);
    QWidget* panel = ProgressWindows::shared().panel(&operation);
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->size(), QSize(440, 190));
    QCOMPARE(panel->windowTitle(), QStringLiteral("Copiando 3 itens"));
    // The panel stays above other windows but never takes focus or becomes active when shown.
    QVERIFY(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));

    auto* view = panel->findChild<ProgressView*>();
    QVERIFY(view);
    QCOMPARE(view->percentLabel()->text(), QStringLiteral("42% concluído"));
    // The label follows setFraction at once, without waiting for the event loop.
    operation.setFraction(0.5);
    QCOMPARE(view->percentLabel()->text(), QStringLiteral("50% concluído"));
    QCOMPARE(view->cancelButton()->toolTip(), QStringLiteral("Cancelar"));
    // Names are shown as they are, never read as markup.
    for (const QLabel* label : panel->findChildren<QLabel*>())
        QCOMPARE(label->textFormat(), Qt::PlainText);

    ProgressWindows::shared().close(&operation);
    QVERIFY(!ProgressWindows::shared().panel(&operation));
}

void ProgressTest::cancelButtonAndCloseBox()
{
    FileOperation operation(QStringLiteral("Copiando"), QString(), 1, 10);
    ProgressWindows::shared().show(&operation);
    QWidget* panel = ProgressWindows::shared().panel(&operation);

    // The close box hides the panel; the copy goes on and the panel stays registered.
    panel->close();
    QVERIFY(!panel->isVisible());
    QVERIFY(!operation.isCancelled());
    QCOMPARE(ProgressWindows::shared().panel(&operation), panel);

    // The cancel button still works while the panel is hidden, and it sets the operation as
    // cancelled.
    panel->findChild<ProgressView*>()->cancelButton()->click();
    QVERIFY(operation.isCancelled());
    // Closing is what drops the registration; hiding alone kept it.
    ProgressWindows::shared().close(&operation);
    QVERIFY(!ProgressWindows::shared().panel(&operation));
    // Closing again finds nothing and does nothing.
    ProgressWindows::shared().close(&operation);
}

void ProgressTest::shortCopyShowsNoPanel()
{
    const QString source = m_dir.filePath(QStringLiteral("small.bin"));
    writeFile(source, 1000);
    const QString target = m_dir.filePath(QStringLiteral("short"));
    QVERIFY(QDir().mkpath(target));
    bool done = false;
    // The callback runs when the copy has ended and only records that it did.
    FileTransfer::run({source}, target, false, [&done](const QList<FileTransfer::Pair>&, const QStringList&) { done = true; });
    QTRY_VERIFY(done);
    // Past the panel's delay, nothing has appeared.
    QTest::qWait(700);
    QVERIFY(m_shown.isEmpty());
}

void ProgressTest::longCopyShowsAPanelThatCancelStops()
{
    const QString source = m_dir.filePath(QStringLiteral("large.bin"));
    // 64 MiB of real data, large enough that the copy reports progress while running.
    writeFile(source, 64 * 1024 * 1024);
    const QString target = m_dir.filePath(QStringLiteral("long"));
    QVERIFY(QDir().mkpath(target));
    QSemaphore held;
    QSemaphore release;
    // Each progress report signals held, then blocks the worker until release hands out a permit,
    // so the copy cannot finish before cancel is clicked.
    FileTransfer::setProgressProbeForTesting([&](FileOperation&, const QString&, qint64) {
        held.release();
        release.acquire();
    });

    bool done = false;
    QStringList errors;
    FileTransfer::run({source}, target, false, [&](const QList<FileTransfer::Pair>&, const QStringList& lines) {
        done = true;
        errors = lines;
    });
    // The panel was requested once while the copy is still held at its first report.
    QTRY_COMPARE(m_shown.size(), 1);
    // The operation is gone once the copy has ended: the panel is followed, not looked up by it.
    const QPointer<QWidget> panel = ProgressWindows::shared().panel(m_shown.first());
    QVERIFY(panel && panel->isVisible());

    panel->findChild<ProgressView*>()->cancelButton()->click();
    // A large number of permits lets every later report pass without blocking, so the worker can
    // see the cancel and stop.
    release.release(1000);
    QTRY_VERIFY(done);
    // The panel is deleted after the copy ends, which clears the QPointer.
    QTRY_VERIFY(!panel);
    // A cancelled copy leaves no partial file at the target.
    QVERIFY(!QFile::exists(target + QStringLiteral("/large.bin")));
}

PELMORA_WIDGETS_TEST_MAIN(ProgressTest)
#include "tst_progress.moc"
