#include "TarrowState.h"

#include "ErrorReasons.h"
#include "ItemLists.h"
#include "Lang.h"
#include "platform/DelayedWork.h"
#include "platform/FileSystem.h"
#include "platform/MetadataQuery.h"
#include "platform/Notifications.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <utility>

namespace {
const QString kViewModeKey = QStringLiteral("Tarrow.viewMode");
const QString kShowHiddenKey = QStringLiteral("Tarrow.showHidden");
const QString kPreviewKey = QStringLiteral("Tarrow.preview");
} // namespace

TarrowState::TarrowState(const Place& place, QObject* parent)
    : TarrowState(place, QSet<QString>(), parent)
{
}

TarrowState::TarrowState(const Place& place, const QSet<QString>& select, QObject* parent)
    : QObject(parent)
    , m_place(place)
    , m_sortOrder{SortComparator{}}
    , m_viewMode(ViewMode::fromRawValue(Settings::value(kViewModeKey, QString()).toString()).value_or(ViewMode::details))
    , m_showHidden(Settings::value(kShowHiddenKey, false).toBool())
    , m_showPreview(Settings::value(kPreviewKey, false).toBool())
    , m_rename(new InPlaceRename(this))
    , m_loader(new FolderLoader(this))
    , m_visible(new VisibleItems(this))
{
    connect(m_rename, &InPlaceRename::renamingChanged, this, &TarrowState::renamingChanged);
    connect(m_loader, &FolderLoader::changed, this, &TarrowState::folderChanged);
    connect(m_loader, &FolderLoader::listed, this, &TarrowState::publishListing);
    connect(m_visible, &VisibleItems::changed, this, &TarrowState::visibleItemsChanged);
    connect(&Notifications::shared(), &Notifications::filesChanged, this, &TarrowState::reload);
    load(select, false);
    if (!select.isEmpty())
        m_delayedSelect = DelayedWork::schedule(kSelectDelayMs, this, [this, select] { selectRevealing(select); });
}

// The loader stops its listing and its watch when it goes with this object.
TarrowState::~TarrowState() = default;

// --- published fields -------------------------------------------------------------------------

void TarrowState::setPlace(const Place& place)
{
    m_place = place;
    updateVisible();
    Q_EMIT placeChanged();
}

void TarrowState::setItems(const QList<FileItem>& items)
{
    assignItems(items, std::nullopt);
}

void TarrowState::assignItems(const QList<FileItem>& items, std::optional<VisibleItems::Computed> visible)
{
    m_items = items;
    m_visible->update(m_items, visibleRecipe(), std::move(visible));
    Q_EMIT itemsChanged();
}

void TarrowState::setSelection(const QSet<QString>& selection)
{
    assignSelection(selection, {});
}

void TarrowState::selectRevealing(const QSet<QString>& items)
{
    assignSelection(items, items);
}

void TarrowState::revealShown()
{
    if (m_pendingReveal.isEmpty())
        return;
    m_pendingReveal.clear();
    Q_EMIT pendingRevealChanged();
}

void TarrowState::assignSelection(const QSet<QString>& selection, const QSet<QString>& reveal)
{
    const bool changed = selection != m_selection;
    m_selection = selection;
    m_pendingReveal = reveal;
    if (changed)
        m_rename->selectionChanged();
    Q_EMIT selectionChanged();
    Q_EMIT pendingRevealChanged();
}

void TarrowState::setSortOrder(const SortOrder& order)
{
    m_sortOrder = order;
    updateVisible();
    Q_EMIT sortOrderChanged();
}

void TarrowState::setViewMode(ViewMode mode)
{
    m_viewMode = mode;
    Settings::setValue(kViewModeKey, mode.rawValue());
    Q_EMIT viewModeChanged();
}

void TarrowState::setSearch(const QString& text)
{
    m_search = text;
    updateVisible();
    Q_EMIT searchChanged();
}

void TarrowState::setMessage(const std::optional<QString>& message)
{
    m_message = message;
    Q_EMIT messageChanged();
}

void TarrowState::setConfirmDelete(const std::optional<QStringList>& paths)
{
    m_confirmDelete = paths;
    Q_EMIT confirmDeleteChanged();
}

void TarrowState::setShowHidden(bool show)
{
    m_showHidden = show;
    Settings::setValue(kShowHiddenKey, show);
    Q_EMIT showHiddenChanged();
    // A listing under way holds the other rule: it is superseded, not followed.
    relist();
}

void TarrowState::setLoading(bool loading)
{
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void TarrowState::setShowPreview(bool show)
{
    m_showPreview = show;
    Settings::setValue(kPreviewKey, show);
    Q_EMIT showPreviewChanged();
}

// --- derived lists and view operations ----------------------------------------------------------

VisibleItems::Recipe TarrowState::visibleRecipe() const
{
    // A search place shows its results whatever the search field holds.
    return {m_place.isSearch() ? QString() : Text::trimBlanks(m_search), m_sortOrder};
}

void TarrowState::updateVisible()
{
    const VisibleItems::Recipe recipe = visibleRecipe();
    m_loader->setRecipe(recipe);
    m_visible->update(m_items, recipe);
}

const VisibleList& TarrowState::visibleItems() const
{
    return m_visible->list();
}

void TarrowState::selectShown(const QSet<QString>& items)
{
    if (m_delayedSelect)
        m_delayedSelect->cancel();
    if (m_place.isFolder() && m_loader->isListing())
        m_outstandingSelect = items;
    selectRevealing(items);
}

QList<FileItem> TarrowState::selectedItems() const
{
    QList<FileItem> selected;
    if (m_selection.isEmpty())
        return selected;
    for (const FileItem& item : m_items) {
        if (m_selection.contains(item.id))
            selected.append(item);
    }
    return selected;
}

void TarrowState::selectAll()
{
    QSet<QString> ids;
    // Everything the window is about to show, also while a large list is still being sorted.
    for (const FileItem& item : m_visible->members())
        ids.insert(item.id);
    setSelection(ids);
}

void TarrowState::zoom(bool bigger)
{
    const int next = int(m_viewMode) + (bigger ? 1 : -1);
    if (next < int(ViewMode::details) || next > int(ViewMode::extraLargeIcons))
        return;
    setViewMode(ViewMode(ViewMode::Value(next)));
}

// --- listing and watching -----------------------------------------------------------------------

void TarrowState::reload()
{
    if (m_rename->holdReload())
        return;
    // Folder events and finished file jobs during a listing only mark it: it publishes what it
    // read, then lists once more. Superseding it instead would start a listing per burst of
    // events in a large, busy folder, none of them ever publishing.
    if (m_loader->isListing() && m_place.isFolder()) {
        m_loader->markDirty(true);
        return;
    }
    relist();
}

void TarrowState::folderChanged()
{
    // A few entries created, removed or renamed in a large folder are read again alone, while
    // nothing else is under way that a whole reload would carry.
    if (!renaming() && m_loader->isListing() && m_place.isFolder()) {
        m_loader->markDirty(false);
        return;
    }
    const bool quiet = !renaming() && m_place.isFolder() && m_outstandingSelect.isEmpty() && !m_outstandingClear && !m_visible->isPending();
    if (quiet && m_loader->refresh(m_items, VisibleItems::Computed{m_visible->list(), visibleRecipe()})) {
        setLoading(true);
        return;
    }
    reload();
}

void TarrowState::relist()
{
    // A navigation's listing superseded here still selects what it was to select, or clears
    // the selection of the folder the window came from.
    load(m_outstandingSelect, !m_outstandingClear);
}

void TarrowState::load(QSet<QString> select, bool keepSelection)
{
    // A walk for a search the window has left would only burn I/O; its result is dropped anyway.
    if (!m_place.isSearch())
        m_searchQuery.reset();
    m_outstandingSelect.clear();
    m_outstandingClear = false;
    if (!m_place.isFolder())
        m_loader->stop();
    switch (m_place.kind()) {
    case Place::Kind::search:
        runSearch(m_place.query(), m_place.url());
        return;
    case Place::Kind::home:
    case Place::Kind::thisPC:
    case Place::Kind::gallery:
        setItems({});
        setSelection({});
        return;
    case Place::Kind::folder:
        break;
    }

    m_outstandingSelect = std::move(select);
    m_outstandingClear = !keepSelection;
    setLoading(true);
    m_loader->start(m_place.url(), m_showHidden, visibleRecipe());
}

void TarrowState::publishListing(const QString& folder, const FolderLoader::Listing& listing)
{
    if (m_place != Place::folder(folder))
        return;
    const QSet<QString> select = std::exchange(m_outstandingSelect, {});
    const bool clear = std::exchange(m_outstandingClear, false);
    Trace::mark("publish");
    assignItems(listing.items, listing.visible);
    Trace::mark("items published");
    setLoading(false);
    if (listing.error)
        setMessage(Lang::text(QStringLiteral("Não foi possível abrir esta pasta.")) + QLatin1Char(' ')
                   + ErrorReasons::reason(listing.error));
    else if (listing.silent)
        setMessage(Lang::text(QStringLiteral("Não foi possível abrir esta pasta.")) + QLatin1Char(' ')
                   + Lang::text(QStringLiteral("O volume não responde.")));
    if (!select.isEmpty()) {
        selectRevealing(select);
    } else if (clear || m_selection.isEmpty()) {
        setSelection({});
    } else {
        // What is still listed stays selected without moving the view; an item chosen to be
        // shown and not shown yet is still to be shown.
        QSet<QString> kept;
        for (qsizetype index : ItemLists::indexesOf(m_items, m_selection))
            kept.insert(m_items.at(index).id);
        assignSelection(kept, kept & m_pendingReveal);
    }
}

std::optional<FileItem> TarrowState::makeItem(const QString& path)
{
    return FolderLoader::itemAt(path);
}
