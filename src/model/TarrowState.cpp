#include "TarrowState.h"

#include "Lang.h"
#include "platform/DelayedWork.h"
#include "platform/FolderListing.h"
#include "platform/FolderWatch.h"
#include "platform/MetadataQuery.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"
#include "platform/Queues.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <QMimeDatabase>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {
const QString kViewModeKey = QStringLiteral("Tarrow.viewMode");
const QString kShowHiddenKey = QStringLiteral("Tarrow.showHidden");
const QString kPreviewKey = QStringLiteral("Tarrow.preview");

// A burst of folder events (a copy of many files, an unpacked archive) becomes one reload this
// long after its first event, instead of one listing per event.
constexpr int kWatchReloadDelayMs = 200;

// Folders, files whose values cannot be read, and everything else: what the listing and
// makeItem share when they turn values into an item.
class ItemBuilder {
public:
    ItemBuilder()
        : m_folderKind(Lang::text(QStringLiteral("Pasta de arquivos")))
    {
    }

    FileItem build(QString id, QString name, const std::optional<FolderListing::Values>& values)
    {
        FileItem item;
        item.id = std::move(id);
        if (values) {
            item.isFolder = values->isDirectory;
            item.size = item.isFolder ? -1 : values->size;
            item.modified = values->modified;
            item.kind = item.isFolder ? m_folderKind : kindOf(name);
        } else {
            item.modified = FileItem::distantPast();
        }
        item.name = std::move(name);
        return item;
    }

private:
    // By name only: sniffing contents would read every file of the folder.
    QString kindOf(const QString& name)
    {
        return m_mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment();
    }

    QString m_folderKind;
    QMimeDatabase m_mimes;
};

struct Listing {
    QList<FileItem> items;
    std::optional<QString> failure;
};

Listing listFolder(const QString& folder, bool showHidden)
{
    Listing result;
    ItemBuilder builder;
    FolderListing listing(folder);
    FolderListing::Entry entry;
    while (listing.next(entry)) {
        const bool isLink = entry.values && entry.values->isSymbolicLink;
        const bool keptHiddenLink = isLink && Text::extension(entry.name) == QLatin1String("app");
        if (entry.hidden && !showHidden && !keptHiddenLink)
            continue;
        QString id = Paths::child(folder, entry.name);
        if (isLink) {
            if (auto target = listing.resolve(entry.name)) {
                result.items.append(builder.build(std::move(id), std::move(target->name), target->values));
                continue;
            }
        }
        result.items.append(builder.build(std::move(id), std::move(entry.name), entry.values));
    }
    if (listing.failure()) {
        result.items.clear();
        result.failure = Lang::text(QStringLiteral("Não foi possível abrir esta pasta.")) + QLatin1Char(' ')
            + *listing.failure();
    }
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

// The watch and the notification connection go with their members and the QObject.
TarrowState::~TarrowState() = default;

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
    reload();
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
    load(m_outstandingSelect, true);
}

void TarrowState::load(std::optional<QString> select, bool keepSelection)
{
    m_watchReload->stop();
    if (!m_place.isFolder())
        m_watcher.reset();
    const quint64 sequence = ++m_loadSequence;
    m_outstandingSelect.reset();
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

    const QString folder = m_place.url();
    m_outstandingSelect = select;
    setLoading(true);
    // Watching from the start of the listing means a change made while it runs is not missed.
    // The new watch replaces the old one, which thus never outlives this load.
    watch(folder);
    const bool showHidden = m_showHidden;
    const QPointer<QObject> self(this);
    Queues::listing().start([self, folder, showHidden, sequence, select, keepSelection] {
        Listing listing = listFolder(folder, showHidden);
        Queues::onMain(self, [self, folder, sequence, select, keepSelection, listing = std::move(listing)] {
            auto* state = static_cast<TarrowState*>(self.data());
            // onMain tests the guard on the worker, so a window closed before the listing
            // ended reaches here with a null guard.
            if (!state)
                return;
            // Only the newest load of this model publishes: an older, slower listing finishing
            // late must not replace what a later navigation or reload showed.
            if (sequence != state->m_loadSequence || state->m_place != Place::folder(folder))
                return;
            state->m_outstandingSelect.reset();
            state->setItems(listing.items);
            state->setLoading(false);
            if (listing.failure)
                state->setMessage(listing.failure);
            if (select) {
                state->setSelection({*select});
            } else if (keepSelection) {
                QSet<QString> kept;
                for (const FileItem& item : state->m_items) {
                    if (state->m_selection.contains(item.id))
                        kept.insert(item.id);
                }
                state->setSelection(kept);
            } else {
                state->setSelection({});
            }
        });
    });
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
    ItemBuilder builder;
    return builder.build(path, Paths::fileName(path), values);
}
