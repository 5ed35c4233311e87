#include <QApplication>

#include "StallMeter.h"
#include "StalledMount.h"
#include "TestEnvironment.h"
#include "app/AddressBar.h"
#include "app/BrowserWindow.h"
#include "app/Sidebar.h"
#include "app/TarrowDelegate.h"
#include "app/TarrowWindows.h"
#include "content/ThisPCView.h"
#include "inspect/PropertiesModel.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Volumes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Longer than anything here needs the mount to stay stalled. Code that does wait on the mount
// hangs this long, then goes on and fails the stall bound, instead of hanging the test run.
constexpr int kHoldMs = 20'000;
// No turn of the event loop may take longer: a person would see the window freeze. The
// sanitizers' checks slow every turn severalfold, so their runs allow for that.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kLongestStallMs = 300;
#else
constexpr qint64 kLongestStallMs = 100;
#endif
} // namespace

// A volume that stopped answering (a share whose server went away, a failing USB disk) is
// mounted, shown as a drive and pinned, and one of its folders too. Nothing of a window may
// wait on it: the window shows, and the sidebar, the pages and navigation keep answering.
class StalledMountTest : public QObject {
    Q_OBJECT

    std::unique_ptr<StalledMount> m_mount;
    QString m_projects;

    QString onMount(const QString& name) const { return Paths::child(m_mount->path(), name); }

    static void verifyNoStall(const StallMeter& stalls, const char* what)
    {
        QVERIFY2(stalls.worstStallMs() <= kLongestStallMs,
                 qPrintable(QStringLiteral("%1: the event loop stalled for %2 ms")
                                .arg(QLatin1String(what))
                                .arg(stalls.worstStallMs())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_mount = std::make_unique<StalledMount>(kHoldMs);
        if (!m_mount->mounted())
            QSKIP(qPrintable(m_mount->reason()));
        m_projects = Paths::child(Places::home(), u"Projetos"_s);
        QVERIFY(QDir().mkpath(m_projects));
        Volumes::setMountedForTesting(QStringList{u"/"_s, m_mount->path()});
        Settings::setValue(u"Tarrow.quickAccess"_s, QStringList{m_mount->path(), onMount(u"Fotos"_s), m_projects});
    }

    void cleanupTestCase()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Lets every read still waiting on the mount fail, so that none outlives the test.
        m_mount.reset();
        Volumes::setMountedForTesting(std::nullopt);
    }

    void theFirstWindowShowsAndItsSidebarListsTheStalledVolume()
    {
        QElapsedTimer clock;
        clock.start();
        TarrowDelegate delegate;
        delegate.applicationDidFinishLaunching();
        QTRY_VERIFY_WITH_TIMEOUT(!TarrowWindows::shared().windows().isEmpty(), kHoldMs * 2);
        BrowserWindow* window = TarrowWindows::shared().windows().constFirst();
        QVERIFY(QTest::qWaitForWindowExposed(window->window()));
        // Making a window is one long turn of the loop in any case; it must not wait on the mount.
        QVERIFY2(clock.elapsed() < TarrowDelegate::kFirstWindowDelayMs + 2000,
                 qPrintable(QStringLiteral("the first window took %1 ms").arg(clock.elapsed())));
        StallMeter stalls;
        QTest::qWait(300);
        verifyNoStall(stalls, "the first window");

        // The pins that cannot be read keep their rows, beside the volume's own.
        auto* sidebar = window->findChild<Sidebar*>();
        QVERIFY(sidebar);
        QStringList titles;
        for (int i = 0; i < sidebar->count(); ++i)
            titles.append(sidebar->item(i)->text());
        QCOMPARE(titles.count(u"stalled"_s), 2);
        QVERIFY(titles.contains(u"Fotos"_s));
        QVERIFY(titles.contains(u"Projetos"_s));
    }

    void theWindowKeepsAnsweringWhileUsed()
    {
        QVERIFY(!TarrowWindows::shared().windows().isEmpty());
        BrowserWindow* window = TarrowWindows::shared().windows().constFirst();
        TarrowState* state = window->state();
        StallMeter stalls;

        // Sidebars rebuild on every change of the pins.
        Notifications::shared().postPinsChanged();
        QTest::qWait(50);
        verifyNoStall(stalls, "sidebar rebuild");

        state->go(Place::thisPC());
        QVERIFY(QTest::qWaitFor([window] { return window->findChild<ThisPCView*>() != nullptr; }));
        QTest::qWait(100);
        verifyNoStall(stalls, "this computer");

        // Into the volume and into a pinned folder on it: their listings wait, the window does not.
        state->go(Place::folder(m_mount->path()));
        QTest::qWait(50);
        state->go(Place::folder(onMount(u"Fotos"_s)));
        QTest::qWait(50);
        state->goBack();
        state->go(Place::folder(m_projects));
        QTRY_VERIFY(!state->loading());
        verifyNoStall(stalls, "navigation");

        // A path typed into the address bar.
        auto* field = window->findChild<AddressBar*>()->findChild<QLineEdit*>();
        QVERIFY(field);
        field->setText(onMount(u"Fotos/2024"_s));
        QTest::keyClick(field, Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(state->place(), Place::folder(onMount(u"Fotos/2024"_s)));
        verifyNoStall(stalls, "typed path");

        // A properties window drawn for an item there: what cannot be read shows as unreadable.
        PropertiesModel properties({onMount(u"Fotos"_s)});
        QVERIFY(!properties.isFolder());
        QCOMPARE(properties.date(PropertiesModel::DateKey::modified), std::nullopt);
        QCOMPARE(properties.name(), u"Fotos"_s);
        QTest::qWait(20);
        verifyNoStall(stalls, "properties");
    }
};

PELMORA_WIDGETS_TEST_MAIN(StalledMountTest)
#include "tst_stalledmount.moc"
