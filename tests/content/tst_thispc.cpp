/*
 * Tests of the "This PC" page. DriveCard is checked on how full a volume is, the bar colour and
 * the localized free-space text. ThisPCView builds drive cards from a VolumeFigures that lists
 * mount points and measures each one through injected functions. Two tests block a measurement on
 * a semaphore: they show that reads run away from the test thread, that a hung volume holds up no
 * other card, and that figures read for an earlier page are given to a later one at once. The last
 * test replaces the mounted volumes with "/" and checks that folder and drive cards move the
 * shared TarrowState to their place.
 */
#include <QApplication>

#include "TestEnvironment.h"
#include "content/DriveCard.h"
#include "content/FolderCard.h"
#include "content/ThisPCView.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "model/TarrowTheme.h"
#include "model/VolumeFigures.h"
#include "platform/Volumes.h"

#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {
// Decimal gigabytes, so 450 * GB is written "450 GB" in the expected figures.
constexpr qint64 GB = 1000LL * 1000 * 1000;
}

class ThisPCTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function and drops any mounted-volume override, so no later test sees
    // "/" alone.
    void cleanup() { Volumes::setMountedForTesting(std::nullopt); }

    void capacity_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<double>("used");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("portuguese");
        QTest::addColumn<QString>("english");
        // Used comes from available over total: 450 of 500 free leaves 0.1. The third row shows
        // that available wins over free (9 of 100 gives 0.91). The fourth shows that free is taken
        // when available is -1 (25 of 100 gives 0.75).
        QTest::newRow("a tenth used") << 500 * GB << 450 * GB << 460 * GB << 0.1 << false
                                      << u"450 GB livres de 500 GB"_s << u"450 GB free of 500 GB"_s;
        // Exactly 0.9 keeps the accent colour, while 0.91 in the next row is red.
        QTest::newRow("0.9 is the accent") << 100 * GB << 10 * GB << 10 * GB << 0.9 << false
                                           << u"10 GB livres de 100 GB"_s << u"10 GB free of 100 GB"_s;
        QTest::newRow("0.91 is red") << 100 * GB << 9 * GB << 12 * GB << 0.91 << true
                                     << u"9 GB livres de 100 GB"_s << u"9 GB free of 100 GB"_s;
        QTest::newRow("available missing: free") << 100 * GB << -1LL << 25 * GB << 0.75 << false
                                                 << u"25 GB livres de 100 GB"_s << u"25 GB free of 100 GB"_s;
        // Free above total gives 0 used, while the text still shows both numbers as they are. A
        // zero or unknown total gives 0 and "Zero KB" for both figures.
        QTest::newRow("free above total") << 100 * GB << 120 * GB << 120 * GB << 0.0 << false
                                          << u"120 GB livres de 100 GB"_s << u"120 GB free of 100 GB"_s;
        QTest::newRow("total 0") << 0LL << 0LL << 0LL << 0.0 << false << u"Zero KB livres de Zero KB"_s
                                 << u"Zero KB free of Zero KB"_s;
        QTest::newRow("unknown") << -1LL << -1LL << -1LL << 0.0 << false << u"Zero KB livres de Zero KB"_s
                                 << u"Zero KB free of Zero KB"_s;
    }

    // How full the bar is, its colour, and the figures in both languages.
    void capacity()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, available);
        QFETCH(qint64, free);
        QFETCH(double, used);
        QFETCH(bool, red);
        QFETCH(QString, portuguese);
        QFETCH(QString, english);
        const Volumes::Capacity capacity{total, available, free};
        QVERIFY(qAbs(DriveCard::used(capacity) - used) < 1e-9);
        QCOMPARE(DriveCard::barColour(DriveCard::used(capacity)), red ? QColor(Qt::red) : TarrowTheme::accent());
        // The language comes from a suite setting; it is switched between the two checks and
        // cleared afterwards so later tests get the default.
        TestEnvironment::setSuiteText(u"Orvane.language"_s, u"pt"_s);
        QCOMPARE(DriveCard::figures(capacity), portuguese);
        TestEnvironment::setSuiteText(u"Orvane.language"_s, u"en"_s);
        QCOMPARE(DriveCard::figures(capacity), english);
        TestEnvironment::setSuiteText(u"Orvane.language"_s, std::nullopt);
    }

    // Volumes are listed and measured in the background; one that never answers keeps its
    // card without figures while the others get theirs, and the window stays responsive.
    void hungVolumeLeavesItsCardEmpty()
    {
        QTemporaryDir fast;
        QTemporaryDir hung;
        QSemaphore release;
        const QStringList mountPoints{fast.path(), hung.path()};
        const QString hungPath = hung.path();
        // The first function lists the two temporary folders as mount points. The second measures
        // one folder, and for the hung folder it blocks its own thread on the semaphore until the
        // test releases it.
        VolumeFigures volumes([mountPoints] { return mountPoints; },
                              [&release, hungPath](const QString& mountPoint) -> Volumes::Capacity {
                                  if (mountPoint == hungPath)
                                      release.acquire();
                                  return {100 * GB, 40 * GB, 40 * GB};
                              });
        TarrowState state(Place::thisPC());
        ThisPCView page(&state, nullptr, volumes);
        // QTRY keeps the event loop running; if the hung folder were measured on this thread, the
        // test would stop here.
        QTRY_COMPARE(page.driveCards().size(), 2);
        DriveCard* fastCard = page.driveCards().at(0);
        DriveCard* hungCard = page.driveCards().at(1);
        QTRY_VERIFY(fastCard->capacity().has_value());
        // 40 of 100 GB free leaves 0.6 used.
        QCOMPARE(DriveCard::used(*fastCard->capacity()), 0.6);
        QVERIFY(!hungCard->capacity());
        // Redraws while it hangs start no second read of it.
        state.setSelection({});
        // The wait lets the redraw run; the hung card must still have no figures.
        QTest::qWait(50);
        QVERIFY(!hungCard->capacity());
        // Releasing also lets the blocked read return before the semaphore, which the measuring
        // function holds by reference, goes out of scope.
        release.release();
        QTRY_VERIFY(hungCard->capacity().has_value());
    }

    // A page that comes later shows the figures read for an earlier one at once, while its own
    // read of them still hangs.
    void aLaterPageShowsTheLastFiguresAtOnce()
    {
        QTemporaryDir volume;
        const QStringList mountPoints{volume.path()};
        QSemaphore release;
        // Atomic because it is written here and read inside the measuring function on another
        // thread.
        std::atomic<bool> hang = false;
        VolumeFigures volumes([mountPoints] { return mountPoints; },
                              [&release, &hang](const QString&) -> Volumes::Capacity {
                                  if (hang)
                                      release.acquire();
                                  return {100 * GB, 25 * GB, 25 * GB};
                              });
        TarrowState state(Place::thisPC());
        {
            ThisPCView first(&state, nullptr, volumes);
            QTRY_COMPARE(first.driveCards().size(), 1);
            QTRY_VERIFY(first.driveCards().first()->capacity().has_value());
        }
        hang = true;
        ThisPCView later(&state, nullptr, volumes);
        QTRY_COMPARE(later.driveCards().size(), 1);
        // Read right after the card exists, while the later page's own read is blocked: 25 of 100
        // GB free gives 0.75.
        const std::optional<Volumes::Capacity> shown = later.driveCards().first()->capacity();
        QVERIFY(shown.has_value());
        QCOMPARE(DriveCard::used(*shown), 0.75);
        // The spy starts only now, so its count covers just the later page's read, which answers
        // once released.
        const QSignalSpy answered(&volumes, &VolumeFigures::figuresRead);
        release.release();
        QTRY_COMPARE(answered.count(), 1);
    }

    // The standard folders as cards that take the window into the folder; the start-up
    // volume's card takes it to "/".
    void cardsGoToTheirFolders()
    {
        const QString documents = QDir::homePath() + u"/Documents"_s;
        // Created so that the standard folders include a Documents folder to trigger.
        QDir().mkpath(documents);
        // Replaces the mounted volumes with "/" alone, so exactly one drive card appears.
        Volumes::setMountedForTesting(QStringList{u"/"_s});
        TarrowState state(Place::thisPC());
        ThisPCView page(&state);
        QStringList folders;
        for (const FolderCard* card : page.folderCards())
            folders.append(card->path());
        QCOMPARE(folders, Places::standard());
        QVERIFY(folders.contains(documents));
        page.folderCards().at(folders.indexOf(documents))->trigger();
        QCOMPARE(state.place(), Place::folder(documents));
        QTRY_COMPARE(page.driveCards().size(), 1);
        page.driveCards().first()->trigger();
        QCOMPARE(state.place(), Place::folder(u"/"_s));
    }
};

PELMORA_WIDGETS_TEST_MAIN(ThisPCTest)
#include "tst_thispc.moc"
