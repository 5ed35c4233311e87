#include "JobsEnded.h"
#include "StalledMount.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "model/FileOperation.h"
#include "model/FileOps.h"
#include "model/FileTransfer.h"
#include "model/Hooks.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "model/TarrowUndo.h"
#include "platform/LongJob.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Long enough that a main thread held by the volume would be seen held; short enough for a
// table of rows.
constexpr int kHoldMs = 1500;

FileItem fileOn(const QString& path)
{
    return FileItem{path, Paths::fileName(path), false, 0, FileItem::distantPast(), QString()};
}

} // namespace

// Every file action on a volume that stops answering (a share whose server went away) returns
// at once, and the window's thread keeps turning while the volume is silent; once the volume
// answers again, with failures, the action ends with its line. The services behind the actions
// would fail the test had the main thread called them (OffMainThread).
class StalledActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Lang::setPreferredLanguagesForTesting(QStringList{u"pt"_s}); }

    void actionsOnASilentVolumeReturnAtOnce_data()
    {
        QTest::addColumn<QString>("action");
        // What the action ends with: its line, or "" where it ends without one.
        QTest::addColumn<QString>("expected");
        const QString anyLine = u"*"_s;
        QTest::newRow("new folder") << u"new folder"_s << anyLine;
        QTest::newRow("new text document") << u"new text document"_s << u"Não foi possível criar o arquivo aqui."_s;
        QTest::newRow("trash") << u"trash"_s << anyLine;
        QTest::newRow("rename") << u"rename"_s << anyLine;
        QTest::newRow("rename many") << u"rename many"_s << anyLine;
        QTest::newRow("compress") << u"compress"_s << u"Não foi possível compactar."_s;
        QTest::newRow("open") << u"open"_s << QString();
        QTest::newRow("undo a rename") << u"undo a rename"_s << anyLine;
        QTest::newRow("undo a trash") << u"undo a trash"_s << anyLine;
        // Undoing a creation moves it to the Trash and reports nothing of that.
        QTest::newRow("undo a new folder") << u"undo a new folder"_s << QString();
    }
    void actionsOnASilentVolumeReturnAtOnce()
    {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        StalledMount mount(kHoldMs, StalledMount::AfterHold::fail);
        if (!mount.mounted())
            QSKIP(qPrintable(mount.reason()));
        // Below the mount's top, so that every action has to look a name up on the volume.
        const QString folder = Paths::child(mount.path(), u"pasta"_s);
        const QString a = Paths::child(folder, u"a.txt"_s);
        const QString b = Paths::child(folder, u"b.txt"_s);

        // The window's own listing of the folder fails too, with a line of its own.
        TarrowState state{Place::folder(folder)};
        const QString listingFailed = Lang::text(u"Não foi possível abrir esta pasta."_s);
        const auto ended = std::make_shared<std::optional<QString>>();
        const auto endWith = [ended](const QString& line) { *ended = line; };
        connect(&state, &TarrowState::messageChanged, &state, [&state, endWith, listingFailed] {
            const QString line = state.message().value_or(QString());
            if (!line.startsWith(listingFailed))
                endWith(line);
        });
        const auto endWithLines = [endWith](const QStringList& lines) { endWith(lines.join(u'\n')); };
        const auto endWithStep = [endWith](const std::optional<QString>& failure) { endWith(failure.value_or(QString())); };

        if (action == u"new folder") {
            state.newFolder();
        } else if (action == u"new text document") {
            state.newTextFile();
        } else if (action == u"trash") {
            FileOps::trash({a}, endWithLines);
        } else if (action == u"rename") {
            state.setRenaming(fileOn(a));
            state.finishRename(fileOn(a), u"novo.txt"_s);
        } else if (action == u"rename many") {
            state.inPlaceRename().start({fileOn(a), fileOn(b)});
            state.finishRename(fileOn(a), u"Foto"_s);
        } else if (action == u"compress") {
            FileOps::zip({a}, folder, [endWith](const std::optional<QString>& archive) {
                endWith(archive ? *archive : Lang::text(u"Não foi possível compactar."_s));
            });
        } else if (action == u"open") {
            Workspace::open(a);
        } else if (action == u"undo a rename") {
            TarrowUndo::record(UndoAction::rename(a, b));
            TarrowUndo::undo(endWithStep);
        } else if (action == u"undo a trash") {
            const QString trashed = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                + u"/Trash/files/"_s + QString::fromLatin1(QTest::currentDataTag()) + u".txt"_s;
            TestFiles::touch(trashed);
            TarrowUndo::record(UndoAction::trash({{a, trashed}}));
            TarrowUndo::undo(endWithStep);
        } else {
            TarrowUndo::record(UndoAction::create(Paths::child(folder, u"Nova pasta"_s)));
            TarrowUndo::undo(endWithStep);
        }

        // Back at once, while the job waits on the volume, and the loop keeps turning.
        QVERIFY2(mount.waitForHeld("lookup", 5000), "the action never reached the volume");
        QTest::qWait(100);
        QVERIFY(!ended->has_value());
        QVERIFY2(LongJob::runningCount() > 0, "the action's job waits on the volume");

        if (action == u"open") {
            QVERIFY(jobsEnded(kHoldMs + 10'000));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(ended->has_value(), kHoldMs + 10'000);
        if (expected == u"*")
            QVERIFY2(!(*ended)->isEmpty(), "the failure has its line");
        else
            QCOMPARE(**ended, expected);
        QVERIFY(jobsEnded());
    }

    // A copy onto a silent volume that the user cancels ends once the volume answers, with
    // nothing made and nothing reported as done.
    void aCopyCancelledWhileTheVolumeIsSilentEnds()
    {
        StalledMount mount(kHoldMs, StalledMount::AfterHold::fail);
        if (!mount.mounted())
            QSKIP(qPrintable(mount.reason()));
        QTemporaryDir local;
        const QString source = local.filePath(u"a.txt"_s);
        TestFiles::write(source, "kept");
        FileOperation* shown = nullptr;
        Hooks::showProgress = [&shown](FileOperation* op) { shown = op; };
        bool done = false;
        QList<FileTransfer::Pair> copied;
        FileTransfer::run({source}, mount.path(), false, [&](const QList<FileTransfer::Pair>& pairs, const QStringList&) {
            done = true;
            copied = pairs;
        });
        QVERIFY(mount.waitForHeld({}, 5000));
        QTRY_VERIFY(shown);
        shown->cancel();
        QVERIFY(!done);
        QTRY_VERIFY_WITH_TIMEOUT(done, kHoldMs + 10'000);
        Hooks::showProgress = nullptr;
        QVERIFY(copied.isEmpty());
        QCOMPARE(TestFiles::read(source), QByteArray("kept"));
        QVERIFY(jobsEnded());
    }
};

PELMORA_TEST_MAIN(StalledActionsTest)

#include "tst_stalledactions.moc"
