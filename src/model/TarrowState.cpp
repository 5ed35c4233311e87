#include "TarrowState.h"

#include "Lang.h"
#include "platform/DelayedWork.h"
#include "platform/FileKinds.h"
#include "platform/FolderListing.h"
#include "platform/FolderWatch.h"
#include "platform/MetadataQuery.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"
#include "platform/Queues.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace {
const QString kViewModeKey = QStringLiteral("Tarrow.viewMode");
const QString kShowHiddenKey = QStringLiteral("Tarrow.showHidden");
const QString kPreviewKey = QStringLiteral("Tarrow.preview");

// A burst of folder events (a copy of many files, an unpacked archive) becomes one reload this
// long after its first event, instead of one listing per event.
constexpr int kWatchReloadDelayMs = 200;

// What the listing and makeItem share when they turn values into an item.
FileItem itemFrom(QString id, QString name, const std::optional<FolderListing::Values>& values,
                  const QString& folderKind, FileKinds& kinds)
{
    FileItem item;
    item.id = std::move(id);
    if (values) {
        item.isFolder = values->isDirectory;
        item.size = item.isFolder ? -1 : values->size;
        item.modified = values->modified;
        item.kind = item.isFolder ? folderKind : kinds.of(name);
    } else {
        item.modified = FileItem::distantPast();
    }
    item.name = std::move(name);
    return item;
}

QString folderKind()
{
    return Lang::text(QStringLiteral("Pasta de arquivos"));
}

struct Listing {
    QList<FileItem> items;
    std::optional<QString> failure;
};

// Below this many entries a folder is listed on one thread: starting more costs more than
// the system calls they would share.
constexpr size_t kEntriesPerThread = 4096;
// The stat calls of a large folder spread well over a few threads; more mostly contend.
constexpr size_t kMaxListingThreads = 4;

// Turns a run of entries into items: the hidden rule, link resolution and the item values.
// A skipped entry leaves its item with an empty id.
void makeItems(const FolderListing& listing, const QString& folder, bool showHidden,
               std::span<FolderListing::Entry> entries, FileItem* items, const std::atomic<bool>& stop)
{
    // Translated once per run: every folder's item shares the one text.
    const QString folderText = folderKind();
    FileKinds kinds;
    for (FolderListing::Entry& entry : entries) {
        if (stop.load(std::memory_order_relaxed))
            return;
        FileItem& item = *items++;
        std::optional<FolderListing::Values> values = listing.values(entry.name);
        const bool isLink = values && values->isSymbolicLink;
        const bool keptHiddenLink = isLink && Text::extension(entry.name) == QLatin1String("app");
        if (entry.hidden && !showHidden && !keptHiddenLink)
            continue;
        QString id = Paths::child(folder, entry.name);
        if (isLink) {
            if (auto target = listing.resolve(entry.name)) {
                item = itemFrom(std::move(id), std::move(target->name), target->values, folderText, kinds);
                continue;
            }
        }
        item = itemFrom(std::move(id), std::move(entry.name), values, folderText, kinds);
    }
}

// A stopped listing returns what it has; nobody publishes it.
Listing listFolder(const QString& folder, bool showHidden, const std::atomic<bool>& stop)
{
    Listing result;
    FolderListing listing(folder);
    std::vector<FolderListing::Entry> entries;
    for (FolderListing::Entry entry; listing.next(entry);) {
        if (stop.load(std::memory_order_relaxed))
            return result;
        entries.push_back(std::move(entry));
    }
    if (listing.failure()) {
        result.failure = Lang::text(QStringLiteral("Não foi possível abrir esta pasta.")) + QLatin1Char(' ')
            + *listing.failure();
        return result;
    }

    // Every run writes its own part of one list, so the items are made in place, in the order
    // the folder gave its entries, without a second copy.
    result.items.resize(qsizetype(entries.size()));
    FileItem* items = result.items.data();
    const size_t threads = std::clamp<size_t>(entries.size() / kEntriesPerThread, 1, kMaxListingThreads);
    const size_t perRun = (entries.size() + threads - 1) / threads;
    const auto part = [&](size_t run) {
        const size_t begin = std::min(entries.size(), run * perRun);
        const size_t end = std::min(entries.size(), begin + perRun);
        makeItems(listing, folder, showHidden, std::span(entries).subspan(begin, end - begin), items + begin, stop);
    };
    std::vector<std::thread> helpers;
    for (size_t run = 1; run < threads; ++run)
        helpers.emplace_back(part, run);
    part(0);
    for (std::thread& helper : helpers)
        helper.join();
    result.items.removeIf([](const FileItem& item) { return item.id.isEmpty(); });
    return result;
}

QList<FileItem> filteredAndSorted(const QList<FileItem>& items, const QString& filter, const SortOrder& order)
{
    std::vector<qsizetype> kept;
    kept.reserve(size_t(items.size()));
    if (filter.isEmpty()) {
        for (qsizetype i = 0; i < items.size(); ++i)
            kept.push_back(i);
    } else {
        const QString needle = Text::nfc(filter);
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (Text::nfc(items.at(i).name).contains(needle, Qt::CaseInsensitive))
                kept.push_back(i);
        }
    }

    // Collation keys are built once per item and text field: comparing keys is several times
    // faster than collating the texts at every comparison.
    const QCollator collator = Text::standardCollator();
    std::vector<std::vector<QCollatorSortKey>> keys(size_t(order.size()));
    for (qsizetype c = 0; c < order.size(); ++c) {
        const SortComparator& comparator = order.at(c);
        const SortComparator::Field field = comparator.field;
        const bool textField = field == SortComparator::Field::name || field == SortComparator::Field::kind;
        if (!textField || comparator.comparison != SortComparator::Comparison::localizedStandard)
            continue;
        std::vector<QCollatorSortKey>& column = keys[size_t(c)];
        column.reserve(kept.size());
        for (qsizetype index : kept) {
            const FileItem& item = items.at(index);
            column.push_back(collator.sortKey(field == SortComparator::Field::name ? item.name : item.kind));
        }
    }

    std::vector<size_t> positions(kept.size());
    for (size_t p = 0; p < positions.size(); ++p)
        positions[p] = p;
    const auto precedes = [&](size_t a, size_t b) {
        for (qsizetype c = 0; c < order.size(); ++c) {
            const SortComparator& comparator = order.at(c);
            const FileItem& left = items.at(kept[a]);
            const FileItem& right = items.at(kept[b]);
            int result = 0;
            switch (comparator.field) {
            case SortComparator::Field::name:
            case SortComparator::Field::kind:
                if (comparator.comparison == SortComparator::Comparison::plain) {
                    const bool byName = comparator.field == SortComparator::Field::name;
                    result = QString::compare(byName ? left.name : left.kind, byName ? right.name : right.kind);
                } else {
                    result = keys[size_t(c)][a].compare(keys[size_t(c)][b]);
                }
                break;
            case SortComparator::Field::modified:
                result = left.modified < right.modified ? -1 : (right.modified < left.modified ? 1 : 0);
                break;
            case SortComparator::Field::size:
                result = left.size < right.size ? -1 : (right.size < left.size ? 1 : 0);
                break;
            }
            if (result != 0)
                return comparator.ascending ? result < 0 : result > 0;
        }
        return false;
    };
    std::stable_sort(positions.begin(), positions.end(), precedes);
    std::stable_partition(positions.begin(), positions.end(),
                          [&](size_t p) { return items.at(kept[p]).isFolder; });

    QList<FileItem> visible;
    visible.reserve(qsizetype(positions.size()));
    for (size_t p : positions)
        visible.append(items.at(kept[p]));
    return visible;
}
} // namespace

TarrowState::TarrowState(const Place& place, QObject* parent)
    : TarrowState(place, std::nullopt, parent)
{
}

TarrowState::TarrowState(const Place& place, std::optional<QString> select, QObject* parent)
    : QObject(parent)
    , selectedAt(QDateTime::currentDateTime())
    , lastOpenAt(FileItem::distantPast())
    , m_place(place)
    , m_sortOrder{SortComparator{}}
    , m_viewMode(ViewMode::fromRawValue(Settings::value(kViewModeKey, QString()).toString()).value_or(ViewMode::details))
    , m_showHidden(Settings::value(kShowHiddenKey, false).toBool())
    , m_showPreview(Settings::value(kPreviewKey, false).toBool())
{
    m_watchReload = new QTimer(this);
    m_watchReload->setSingleShot(true);
    m_watchReload->setInterval(kWatchReloadDelayMs);
    connect(m_watchReload, &QTimer::timeout, this, &TarrowState::reload);
    connect(&Notifications::shared(), &Notifications::filesChanged, this, &TarrowState::reload);
    load(std::move(select), false);
}

// The watch and the notification connection go with their members and the QObject; a
// listing still running is no longer wanted.
TarrowState::~TarrowState()
{
    if (m_listingStop)
        m_listingStop->store(true);
}

// --- published fields -------------------------------------------------------------------------

void TarrowState::setPlace(const Place& place)
{
    m_place = place;
    invalidateVisible();
    Q_EMIT placeChanged();
}

void TarrowState::setItems(const QList<FileItem>& items)
{
    m_items = items;
    invalidateVisible();
    Q_EMIT itemsChanged();
}

void TarrowState::setSelection(const QSet<QString>& selection)
{
    const bool changed = selection != m_selection;
    m_selection = selection;
    if (changed) {
        selectedAt = QDateTime::currentDateTime();
        if (pendingRename)
            pendingRename->cancel();
    }
    Q_EMIT selectionChanged();
}

void TarrowState::setSortOrder(const SortOrder& order)
{
    m_sortOrder = order;
    invalidateVisible();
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
    invalidateVisible();
    Q_EMIT searchChanged();
}

void TarrowState::setRenaming(const std::optional<FileItem>& item)
{
    const auto idOf = [](const std::optional<FileItem>& i) { return i ? std::optional<QString>(i->id) : std::nullopt; };
    const bool otherItem = idOf(item) != idOf(m_renaming);
    m_renaming = item;
    if (otherItem)
        renameDraft.reset();
    Q_EMIT renamingChanged();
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

void TarrowState::invalidateVisible()
{
    m_visibleCache.reset();
}

const QList<FileItem>& TarrowState::visibleItems() const
{
    if (!m_visibleCache) {
        const QString filter = m_place.isSearch() ? QString() : Text::trimBlanks(m_search);
        m_visibleCache = filteredAndSorted(m_items, filter, m_sortOrder);
    }
    return *m_visibleCache;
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
    for (const FileItem& item : visibleItems())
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
    if (m_renaming) {
        reloadAfterRename = true;
        return;
    }
    // Folder events and finished file jobs during a listing only mark it: it publishes what it
    // read, then lists once more. Superseding it instead would start a listing per burst of
    // events in a large, busy folder, none of them ever publishing.
    if (m_listingStop && m_place.isFolder()) {
        m_listingDirty = true;
        return;
    }
    relist();
}

void TarrowState::relist()
{
    // A navigation's listing superseded here still selects what it was to select, or clears
    // the selection of the folder the window came from.
    load(m_outstandingSelect, !m_outstandingClear);
}

void TarrowState::load(std::optional<QString> select, bool keepSelection)
{
    m_watchReload->stop();
    if (!m_place.isFolder())
        m_watcher.reset();
    // A walk for a search the window has left would only burn I/O; its result is dropped anyway.
    if (!m_place.isSearch())
        m_searchQuery.reset();
    // A listing of an older load stops at its next entry: the window lists one folder at a
    // time, and a file system that has stopped answering cannot hold the window on it.
    if (m_listingStop)
        m_listingStop->store(true);
    m_listingStop.reset();
    m_listingDirty = false;
    ++m_loadSequence;
    m_outstandingSelect.reset();
    m_outstandingClear = false;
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

    m_outstandingSelect = select;
    m_outstandingClear = !keepSelection;
    setLoading(true);
    // Watching from the start of the listing means a change made while it runs is not missed.
    // The new watch replaces the old one, which thus never outlives this load.
    watch(m_place.url());
    startListing();
}

void TarrowState::startListing()
{
    const QString folder = m_place.url();
    const bool showHidden = m_showHidden;
    const quint64 sequence = m_loadSequence;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_listingStop = stop;
    const QPointer<QObject> self(this);
    Queues::listing().start([self, folder, showHidden, sequence, stop] {
        Listing listing = listFolder(folder, showHidden, *stop);
        Queues::onMain(self, [self, sequence, folder, listing = std::move(listing)] {
            static_cast<TarrowState*>(self.data())->publishListing(sequence, folder, listing.items, listing.failure);
        });
    });
}

void TarrowState::publishListing(quint64 sequence, const QString& folder, const QList<FileItem>& items,
                                 const std::optional<QString>& failure)
{
    // Only the newest load of this model publishes: an older listing finishing late must not
    // replace what a later navigation or reload showed.
    if (sequence != m_loadSequence)
        return;
    m_listingStop.reset();
    if (m_place != Place::folder(folder)) {
        m_listingDirty = false;
        return;
    }
    const std::optional<QString> select = std::exchange(m_outstandingSelect, std::nullopt);
    const bool clear = std::exchange(m_outstandingClear, false);
    setItems(items);
    setLoading(false);
    if (failure)
        setMessage(failure);
    if (select) {
        setSelection({*select});
    } else if (clear) {
        setSelection({});
    } else {
        QSet<QString> kept;
        for (const FileItem& item : m_items) {
            if (m_selection.contains(item.id))
                kept.insert(item.id);
        }
        setSelection(kept);
    }
    // The folder changed while it was read: one more listing, shown when it is done.
    if (std::exchange(m_listingDirty, false))
        startListing();
}

void TarrowState::watch(const QString& folder)
{
    QTimer* burst = m_watchReload;
    m_watcher = FolderWatch::start(folder, [burst] {
        if (!burst->isActive())
            burst->start();
    });
}

std::optional<FileItem> TarrowState::makeItem(const QString& path)
{
    const std::optional<FolderListing::Values> values = FolderListing::valuesAt(path);
    if (!values)
        return std::nullopt;
    FileKinds kinds;
    return itemFrom(path, Paths::fileName(path), values, folderKind(), kinds);
}
