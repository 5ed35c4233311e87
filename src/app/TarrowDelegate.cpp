/*
 * Turns the platform's launch and open requests into browser and properties windows through the
 * shared TarrowWindows and PropertiesWindows registries. Every request that may create a window
 * draws from one budget through mayOpenWindow, while showing a window that exists already costs
 * nothing. Each open request sets m_openedByURL, which openFirstWindow reads when its delayed
 * timer fires, so a request arriving within the delay keeps the home window from opening.
 * showFolders and showItems reduce their paths to at most kMaxFoldersShown distinct folders and
 * share show.
 */
#include "TarrowDelegate.h"

#include "InputMonitors.h"
#include "TarrowWindows.h"
#include "inspect/PropertiesWindows.h"
#include "model/Places.h"
#include "model/TarrowTheme.h"
#include "platform/PathProbe.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QTimer>

TarrowDelegate::TarrowDelegate(WindowBudget::Clock clock, QObject* parent)
    : QObject(parent)
    , m_windowBudget(std::move(clock))
{
}

void TarrowDelegate::applicationDidFinishLaunching()
{
    TarrowTheme::apply();
    installMonitors();
    // The delay gives an open request, from the bus or another start, time to arrive before a home
    // window is chosen.
    QTimer::singleShot(kFirstWindowDelayMs, this, &TarrowDelegate::openFirstWindow);
}

void TarrowDelegate::installMonitors()
{
    // Parented to this delegate, the monitors live and go with it.
    QCoreApplication::instance()->installEventFilter(new InputMonitors(this));
}

void TarrowDelegate::openFirstWindow()
{
    if (m_openedByURL || !TarrowWindows::shared().windows().isEmpty())
        return;
    TarrowWindows::shared().openWindow(Place::home());
}

void TarrowDelegate::open(const QStringList& paths)
{
    // Set before the loop, so even a request whose windows are all refused keeps the home window
    // away.
    m_openedByURL = true;
    for (const QString& path : paths) {
        // A refused path is skipped; the later ones may still open.
        if (!mayOpenWindow(path))
            continue;
        // What the path leads to only tells a folder from anything else; the window keeps the
        // path as it was given, so a link to a folder opens on the link. A missing item opens
        // like a file. On a volume that does not answer the path is taken for a folder: its
        // listing, off the main thread, tells what is there.
        const bool isFolder = PathProbe::kind(path).value_or(PathProbe::Kind::folder) == PathProbe::Kind::folder;
        // The friendly form serves both the window's folder and the selected item.
        const QString shown = Places::friendly(path);
        if (isFolder)
            TarrowWindows::shared().openWindow(Place::folder(shown));
        else
            TarrowWindows::shared().openWindow(Place::folder(Paths::parent(shown)), shown);
    }
}

BrowserWindow* TarrowDelegate::showFolders(const QStringList& paths)
{
    m_openedByURL = true;
    QStringList folders;
    for (const QString& path : paths) {
        const QString folder = Places::friendly(path);
        // Duplicates, compared in friendly form, neither repeat nor count toward the cap: 25
        // distinct folders show the first 20.
        if (folders.size() < kMaxFoldersShown && !folders.contains(folder))
            folders.append(folder);
    }
    return show(folders, {});
}

BrowserWindow* TarrowDelegate::showItems(const QStringList& paths)
{
    m_openedByURL = true;
    QStringList folders;
    QHash<QString, QSet<QString>> items;
    for (const QString& path : paths) {
        const QString shown = Places::friendly(path);
        const QString folder = Paths::parent(shown);
        // An item whose folder is listed already joins that folder's set; a new folder is taken
        // only while under the cap, so items of later folders are dropped.
        if (auto named = items.find(folder); named != items.end()) {
            named->insert(shown);
        } else if (folders.size() < kMaxFoldersShown) {
            folders.append(folder);
            items.insert(folder, {shown});
        }
    }
    return show(folders, items);
}

BrowserWindow* TarrowDelegate::show(const QStringList& folders, const QHash<QString, QSet<QString>>& items)
{
    BrowserWindow* last = nullptr;
    for (const QString& folder : folders) {
        const Place place = Place::folder(folder);
        // Short-circuit: a place already shown reuses its window without drawing from the budget.
        if (TarrowWindows::shared().windowShowing(place) || mayOpenWindow(folder))
            last = TarrowWindows::shared().showPlace(place, items.value(folder));
    }
    return last;
}

void TarrowDelegate::showProperties(const QStringList& paths)
{
    // Requires a non-empty list; an open properties window costs no budget.
    if (PropertiesWindows::shared().window(paths) || mayOpenWindow(paths.constFirst()))
        PropertiesWindows::shared().show(paths);
}

bool TarrowDelegate::mayOpenWindow(const QString& path)
{
    // take spends one slot of the budget when any is left.
    if (m_windowBudget.take())
        return true;
    qWarning("Refused to open a window for %s: at most %d new windows open in %lld s.", Paths::encoded(path).constData(),
             WindowBudget::kWindows, static_cast<long long>(WindowBudget::kPeriod.count()));
    return false;
}

bool TarrowDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (!hasVisibleWindows)
        TarrowWindows::shared().openWindow(Place::home());
    return true;
}
