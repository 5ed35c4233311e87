#include "StalledMount.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "model/FolderLoader.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "platform/VolumeAdmission.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Longer than any test here needs the volume silent; a read that does wait on it fails the
// test's bounds instead of hanging the run.
constexpr int kHoldMs = 30'000;

QString silentLine()
{
    return Lang::text(u"Não foi possível abrir esta pasta."_s) + u' ' + Lang::text(u"O volume não responde."_s);
}

// The listing a loader publishes next, within `ms`; none when none comes.
std::optional<FolderLoader::Listing> nextListing(QSignalSpy& spy, int ms)
{
    if (spy.isEmpty() && !spy.wait(ms))
        return std::nullopt;
    return spy.takeFirst().at(1).value<FolderLoader::Listing>();
}
} // namespace

// A share whose server went away, mounted beside local folders: it may cost one stuck read,
// never the listings of other folders, never a folder that merely holds it.
class SilentVolumeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<StalledMount> m_mount;
    QTemporaryDir m_local;

    // A volume with its first read stuck on it, as a first visit leaves it.
    void stickAReadOnTheVolume(FolderLoader& loader)
    {
        loader.start(m_mount->path(), false, {});
        QVERIFY(m_mount->waitForHeld("opendir", 5000));
        QTRY_VERIFY(!VolumeAdmission::isAnswering(m_mount->path()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<FolderLoader::Listing>();
        TestFiles::createFiles(m_local.path(), {{u"a.txt"_s, "a"}, {u"b.txt"_s, "bb"}});
    }

    // Each test its own silent volume: a volume stays silent for the whole process otherwise.
    void init()
    {
        m_mount = std::make_unique<StalledMount>(kHoldMs);
        if (!m_mount->mounted())
            QSKIP(qPrintable(m_mount->reason()));
    }

    void cleanup() { m_mount.reset(); }

    // Every visit parked a listing thread on the volume, until the fourth one left no thread to
    // list anything else, in any window.
    void aLocalFolderListsAfterTenVisitsToTheSilentOne_data()
    {
        QTest::addColumn<int>("windows");
        QTest::newRow("one window") << 1;
        QTest::newRow("ten windows") << 10;
    }

    void aLocalFolderListsAfterTenVisitsToTheSilentOne()
    {
        QFETCH(int, windows);
        std::vector<std::unique_ptr<TarrowState>> states;
        for (int window = 0; window < windows; ++window)
            states.push_back(std::make_unique<TarrowState>(Place::folder(m_local.path())));
        for (int visit = 0; visit < 10; ++visit) {
            states.at(size_t(visit % windows))->go(Place::folder(m_mount->path()));
            QTest::qWait(100);
        }
        for (const std::unique_ptr<TarrowState>& state : states) {
            state->go(Place::folder(m_local.path()));
            QTRY_VERIFY_WITH_TIMEOUT(!state->loading(), 3000);
            QCOMPARE(state->items().size(), 2);
        }
    }

    // A second visit waits on nothing: it fails at once with the line, and lists once the
    // volume answers again.
    void aListingOfASilentVolumeFailsAtOnceAndIsRetriedWhenItAnswers()
    {
        FolderLoader first;
        stickAReadOnTheVolume(first);

        FolderLoader second;
        QSignalSpy listed(&second, &FolderLoader::listed);
        QSignalSpy changed(&second, &FolderLoader::changed);
        QElapsedTimer clock;
        clock.start();
        second.start(m_mount->path(), false, {});
        std::optional<FolderLoader::Listing> listing = nextListing(listed, 1000);
        QVERIFY(listing);
        QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(listing->silent);
        QVERIFY(listing->items.isEmpty());
        // Refresh while it is still silent: the same, at once, and no second thread waits on it.
        second.start(m_mount->path(), false, {});
        listing = nextListing(listed, 1000);
        QVERIFY(listing && listing->silent);
        QVERIFY(!m_mount->waitForHeld("opendir", 300));

        // The stuck read comes back: the window is told to list again, and that listing works.
        m_mount->release();
        QTRY_COMPARE(changed.count(), 1);
        second.start(m_mount->path(), false, {});
        listing = nextListing(listed, 5000);
        QVERIFY(listing);
        QVERIFY(!listing->silent);
        QCOMPARE(listing->error, 0);
    }

    // The window shows the line of a silent volume.
    void aWindowOnASilentVolumeSaysSo()
    {
        FolderLoader first;
        stickAReadOnTheVolume(first);
        TarrowState state(Place::folder(m_mount->path()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), 1000);
        QCOMPARE(state.message(), std::optional<QString>(silentLine()));
    }

    // A folder of files that holds one mount point of a silent volume: every name is listed
    // within the bound, the files with their values, the mount point with its values unknown,
    // read again once its volume answers.
    void aFolderHoldingASilentMountPointListsEveryName()
    {
        const QString folder = Paths::parent(m_mount->path());
        QList<TestFiles::Entry> files;
        for (int index = 0; index < 1000; ++index)
            files.append({u"file%1.txt"_s.arg(index), QByteArray(index % 7, 'x')});
        TestFiles::createFiles(folder, files);

        FolderLoader loader;
        QSignalSpy listed(&loader, &FolderLoader::listed);
        QSignalSpy changed(&loader, &FolderLoader::changed);
        QElapsedTimer clock;
        clock.start();
        loader.start(folder, false, {});
        const std::optional<FolderLoader::Listing> listing = nextListing(listed, 5000);
        QVERIFY(listing);
        QVERIFY2(clock.elapsed() < FolderListing::kDetailsMs + 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(listing->error, 0);
        QCOMPARE(listing->items.size(), 1001);
        QCOMPARE(listing->unanswered, QStringList{m_mount->path()});
        for (const FileItem& item : listing->items) {
            if (item.id == m_mount->path()) {
                QCOMPARE(item.name, u"stalled"_s);
                QVERIFY(item.isFolder);
                QCOMPARE(item.modified, FileItem::distantPast());
            } else {
                QCOMPARE(item.size, item.name.mid(4).chopped(4).toInt() % 7);
                QVERIFY(item.modified > FileItem::distantPast());
            }
        }
        // A second listing does not wait on the mount point again.
        clock.restart();
        loader.start(folder, false, {});
        QVERIFY(nextListing(listed, 5000));
        QVERIFY2(clock.elapsed() < FolderListing::kDetailsMs, qPrintable(QString::number(clock.elapsed())));

        // The volume answers: the entry is read again.
        m_mount->release();
        QTRY_COMPARE(changed.count(), 1);
    }
};

PELMORA_TEST_MAIN(SilentVolumeTest)
#include "tst_silentvolume.moc"
