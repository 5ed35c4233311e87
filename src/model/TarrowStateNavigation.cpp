// Navigation and history of a window's model, and opening its items.
#include "TarrowState.h"

#include "Hooks.h"
#include "Places.h"
#include "platform/Paths.h"
#include "platform/Volumes.h"
#include "platform/Workspace.h"

#include <algorithm>

// Uses the typed draft, or the item's current name when nothing was typed. rename() returns at
// once for an equal name, so an untouched rename changes nothing on disk.
void TarrowState::commitOpenRename()
{
    if (!renaming())
        return;
    const FileItem item = *renaming();
    finishRename(item, m_rename->renameDraft().value_or(Paths::fileName(item.id)));
}

void TarrowState::go(const Place& place, std::optional<QString> select)
{
    // Going to the current place adds no history entry and does no reload. Only a requested item
    // is selected and revealed.
    if (place == m_place) {
        if (select)
            selectRevealing({*select});
        return;
    }
    // Committed while m_place is still the old place, so the rename job remembers the place it
    // started in.
    commitOpenRename();
    m_back.append(m_place);
    // Any new navigation drops the forward history.
    m_forward.clear();
    setPlace(place);
    setSearch(QString());
    load(select ? QSet<QString>{*select} : QSet<QString>(), false);
}

void TarrowState::goBack()
{
    if (m_back.isEmpty())
        return;
    // Unlike go, going back or forward leaves the search text as it is.
    const Place target = m_back.takeLast();
    commitOpenRename();
    m_forward.append(m_place);
    setPlace(target);
    load({}, false);
}

void TarrowState::goForward()
{
    if (m_forward.isEmpty())
        return;
    const Place target = m_forward.takeLast();
    commitOpenRename();
    m_back.append(m_place);
    setPlace(target);
    load({}, false);
}

void TarrowState::goUp()
{
    switch (m_place.kind()) {
    case Place::Kind::folder: {
        const QString& folder = m_place.url();
        // The root or a mount point leads to This PC. Otherwise the parent is shown with the
        // folder just left selected: from /home/a/b, the window goes to /home/a and selects
        // /home/a/b.
        if (folder == QLatin1String("/") || Volumes::mounted().contains(folder))
            go(Place::thisPC());
        else
            go(Place::folder(Paths::parent(folder)), folder);
        return;
    }
    case Place::Kind::search:
        go(Place::folder(m_place.url()));
        return;
    case Place::Kind::home:
        return;
    case Place::Kind::thisPC:
    case Place::Kind::gallery:
        go(Place::home());
        return;
    }
}

bool TarrowState::canGoUp() const
{
    switch (m_place.kind()) {
    case Place::Kind::home:
        return false;
    // Only "/" refuses. A mount point still answers true, because goUp leads from it to This PC.
    case Place::Kind::folder:
        return m_place.url() != QLatin1String("/");
    case Place::Kind::search:
    case Place::Kind::thisPC:
    case Place::Kind::gallery:
        return true;
    }
    return false;
}

// The chain runs from This PC down to the shown folder and stops at the root, a mount point or
// home. With home /home/u, /home/u/docs gives This PC, /home/u, /home/u/docs.
QList<Place> TarrowState::breadcrumb() const
{
    if (!m_place.isFolder())
        return {m_place};
    const QStringList volumes = Volumes::mounted();
    QList<Place> chain;
    QString current = m_place.url();
    for (;;) {
        chain.prepend(Place::folder(current));
        if (current == QLatin1String("/") || volumes.contains(current) || current == Places::home())
            break;
        current = Paths::parent(current);
    }
    chain.prepend(Place::thisPC());
    return chain;
}

void TarrowState::open(const QSet<QString>& ids)
{
    // Only ids present in m_items are opened, in listing order. A lone folder is entered in this
    // window. Otherwise folders open new windows through the hook, when one is set, and files are
    // opened by the workspace.
    m_rename->opened();
    QList<FileItem> targets;
    for (const FileItem& item : m_items) {
        if (ids.contains(item.id))
            targets.append(item);
    }
    if (targets.size() == 1 && targets.first().isFolder) {
        go(Place::folder(targets.first().id));
        return;
    }
    for (const FileItem& target : targets) {
        if (target.isFolder) {
            if (Hooks::openWindow)
                Hooks::openWindow(Place::folder(target.id), std::nullopt);
        } else {
            Workspace::open(target.id);
        }
    }
}

void TarrowState::open(const QString& path, const QString& application)
{
    Workspace::open(path, application);
}

void TarrowState::showProperties(const std::optional<QSet<QString>>& ids)
{
    // Explicit ids win even when the set is empty. The shown folder is used only when the chosen
    // set is empty.
    const QSet<QString>& chosen = ids ? *ids : m_selection;
    QStringList paths(chosen.cbegin(), chosen.cend());
    if (paths.isEmpty() && m_place.isFolder())
        paths.append(m_place.url());
    if (paths.isEmpty())
        return;
    // By code units: the same items always make the same list, whatever the locale.
    std::sort(paths.begin(), paths.end());
    if (Hooks::showProperties)
        Hooks::showProperties(paths);
}
