#include "FolderLoader.h"

#include "ItemLists.h"
#include "Lang.h"
#include "platform/FileKinds.h"
#include "platform/FolderListing.h"
#include "platform/FolderWatch.h"
#include "platform/HugePages.h"
#include "platform/Paths.h"
#include "platform/Queues.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/VolumeAdmission.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {
// A burst of folder events (a copy of many files, an unpacked archive) becomes one reload this
// long after its first event, instead of one listing per event.
constexpr int kBurstDelayMs = 200;
// Entries written again and again (a log, a download) are read again at most this often while
// the writes go on, and this long after the last of them.
constexpr int kRewriteIntervalMs = 1000;
constexpr int kRewriteSettleMs = 100;
// Each of those readings makes a new list of every item, about 20 ms of CPU for 100,000 items:
// beyond this many items per millisecond of the interval, the readings come further apart, up
// to the longest interval, so that a file growing in a large folder keeps a core busy about 1%
// of the time rather than a few.
constexpr qsizetype kRewriteItemsPerMs = 50;
constexpr int kLongestRewriteIntervalMs = 5000;
// How long a listing waits for its folder's watch before it begins unwatched. Adding a watch
// takes 70 ms in a folder of a million entries the kernel holds.
constexpr int kWatchWaitMs = 250;

// What the listing and itemAt share when they turn values into an item.
FileItem itemFrom(QString id, QString name, const std::optional<FolderListing::Values>& values,
                  const QString& folderKind, FileKinds& kinds)
{
    FileItem item;
    item.id = std::move(id);
    if (values) {
        item.isFolder = values->isDirectory;
        item.size = item.isFolder ? -1 : values->size;
        item.modified = values->modified.isValid() ? values->modified : FileItem::distantPast();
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

// A folder is read in batches of this many entries; one of them is listed on one thread.
constexpr size_t kEntriesPerBatch = 4096;
// The stat calls of a large folder spread well over a few threads; more mostly contend.
constexpr size_t kMaxListingThreads = 8;

// Turns a run of entries into items: the hidden rule, link resolution and the item values.
// A skipped entry leaves its item with an empty id.
void makeItems(const FolderListing& listing, const FolderListing::Names& names, const QString& folder,
               bool showHidden, size_t begin, size_t end, FileItem* items, const std::atomic<bool>& stop)
{
    // Translated once per run: every folder's item shares the one text.
    const QString folderText = folderKind();
    FileKinds kinds;
    for (size_t index = begin; index < end; ++index) {
        if (stop.load(std::memory_order_relaxed))
            return;
        // The name's bytes go to the system as they came from it; only a kept entry's name is
        // decoded.
        const char* raw = names.at(index);
        const std::optional<FolderListing::Values> values = listing.values(raw);
        const bool isLink = values && values->isSymbolicLink;
        const bool hiddenFromView = names.hidden[index] && !showHidden;
        if (hiddenFromView && !isLink)
            continue;
        QString name = Paths::decoded(QByteArray::fromRawData(raw, qstrlen(raw)));
        if (hiddenFromView && Text::extension(name) != QLatin1String("app"))
            continue;
        FileItem& item = items[index];
        QString id = Paths::child(folder, name);
        if (isLink) {
            if (auto target = listing.resolve(name)) {
                item = itemFrom(std::move(id), std::move(target->name), target->values, folderText, kinds);
                continue;
            }
        }
        QString nameInPath = Text::sharedTail(id, name.size());
        item = itemFrom(std::move(id), std::move(nameInPath), values, folderText, kinds);
    }
}

// A batch of entries read from a folder, and its items once they are made.
struct Batch {
    FolderListing::Names names;
    QList<FileItem> items;
};

// A stopped listing returns what it has; nobody publishes it. The folder is read in batches
// on this thread while other threads make the items of the batches already read: the system
// calls of the reading and of the entries' values run at once.
FolderLoader::Listing listFolder(const QString& folder, bool showHidden, const std::atomic<bool>& stop,
                                 const VolumeAdmission& admission)
{
    FolderLoader::Listing result;
    Trace::mark("listing start");
    FolderListing listing(folder, &admission);
    const auto makeBatch = [&](Batch& batch) {
        batch.items.resize(qsizetype(batch.names.size()));
        makeItems(listing, batch.names, folder, showHidden, 0, batch.names.size(), batch.items.data(), stop);
        batch.names = {};
        batch.items.removeIf([](const FileItem& item) { return item.id.isEmpty(); });
    };

    std::mutex mutex;
    std::condition_variable batchRead;
    std::vector<std::unique_ptr<Batch>> batches;
    size_t batchesTaken = 0;
    bool allRead = false;
    // Makes the items of batches until every batch is read and taken.
    const auto makeItemsOfBatches = [&] {
        admission.helpOnThisThread();
        std::unique_lock lock(mutex);
        for (;;) {
            batchRead.wait(lock, [&] { return batchesTaken < batches.size() || allRead; });
            if (batchesTaken == batches.size())
                return;
            Batch& batch = *batches[batchesTaken++];
            lock.unlock();
            makeBatch(batch);
            lock.lock();
        }
    };

    auto first = std::make_unique<Batch>();
    bool more = listing.readSome(first->names, kEntriesPerBatch, stop);
    std::vector<std::thread> helpers;
    batches.push_back(std::move(first));
    // A small folder is made on this thread alone: starting others costs more than they share.
    if (more) {
        for (size_t helper = 1; helper < kMaxListingThreads; ++helper)
            helpers.emplace_back(makeItemsOfBatches);
    }
    while (more) {
        auto batch = std::make_unique<Batch>();
        more = listing.readSome(batch->names, kEntriesPerBatch, stop);
        {
            const std::lock_guard lock(mutex);
            batches.push_back(std::move(batch));
        }
        batchRead.notify_one();
    }
    {
        const std::lock_guard lock(mutex);
        allRead = true;
    }
    batchRead.notify_all();
    Trace::mark("listing read");
    makeItemsOfBatches();
    for (std::thread& helper : helpers)
        helper.join();
    if (stop.load() || listing.error()) {
        result.error = stop.load() ? 0 : listing.error();
        return result;
    }
    result.hiddenNames = listing.hiddenNames();

    qsizetype count = 0;
    for (const std::unique_ptr<Batch>& batch : batches)
        count += batch->items.size();
    result.items.reserve(count);
    HugePages::prefer(result.items.constData(), size_t(count) * sizeof(FileItem));
    for (std::unique_ptr<Batch>& batch : batches) {
        result.items.append(std::move(batch->items));
        batch.reset();
    }
    for (const QString& name : listing.unanswered())
        result.unanswered.append(Paths::child(folder, name));
    Trace::mark("listing end");
    return result;
}

// What a listing refused by its volume's admission publishes.
FolderLoader::Listing silentListing()
{
    FolderLoader::Listing listing;
    listing.silent = true;
    return listing;
}

// Beyond this many changed entries a whole listing is cheaper than placing each one.
constexpr qsizetype kMostEntriesRead = 64;

// The listing `items` and `visible` become when the entries `names` are read again alone. A
// new list of hidden names changes only the entries it hides or shows anew: they are read
// again too, and the folder is listed whole only when they are many.
FolderLoader::Listing relistEntries(const QString& folder, bool showHidden, QSet<QString> names,
                                    const QSet<QByteArray>& hiddenBefore, const QList<FileItem>& items,
                                    const std::optional<VisibleItems::Computed>& visible,
                                    const VisibleItems::Recipe& recipe, const std::atomic<bool>& stop,
                                    const VolumeAdmission& admission)
{
    FolderListing listing(folder, &admission);
    if (listing.error())
        return listFolder(folder, showHidden, stop, admission);
    const QSet<QByteArray>& hiddenNow = listing.hiddenNames();
    if (!showHidden && hiddenNow != hiddenBefore) {
        const auto readAlso = [&](const QSet<QByteArray>& listed, const QSet<QByteArray>& notListed) {
            for (auto name = listed.cbegin(); name != listed.cend() && names.size() <= kMostEntriesRead; ++name) {
                if (!notListed.contains(*name))
                    names.insert(Paths::decoded(*name));
            }
        };
        readAlso(hiddenBefore, hiddenNow);
        readAlso(hiddenNow, hiddenBefore);
        if (names.size() > kMostEntriesRead)
            return listFolder(folder, showHidden, stop, admission);
    }
    QSet<QString> ids;
    QStringList present;
    for (const QString& name : names) {
        ids.insert(Paths::child(folder, name));
        if (listing.values(name))
            present.append(name);
    }
    const FolderListing::Names entries = listing.entriesNamed(present);
    QList<FileItem> read(qsizetype(entries.size()));
    makeItems(listing, entries, folder, showHidden, 0, entries.size(), read.data(), stop);
    read.removeIf([](const FileItem& item) { return item.id.isEmpty(); });

    // An entry read again takes its own place in the items, as a fresh listing keeps it among
    // the entries that tie with it; a new one goes after them all, one that went is taken out.
    std::vector<qsizetype> removed;
    std::vector<qsizetype> replaced;
    std::vector<qsizetype> taken;
    std::vector<std::pair<qsizetype, FileItem>> placed;
    for (qsizetype index : ItemLists::indexesOf(items, ids)) {
        taken.push_back(index);
        const QString& id = items.at(index).id;
        const auto again = std::find_if(read.begin(), read.end(), [&id](const FileItem& item) { return item.id == id; });
        if (again == read.end()) {
            removed.push_back(index);
            continue;
        }
        replaced.push_back(index);
        placed.emplace_back(index, std::move(*again));
        read.erase(again);
    }
    for (FileItem& item : read)
        placed.emplace_back(items.size(), std::move(item));

    FolderLoader::Listing result;
    for (const QString& name : listing.unanswered())
        result.unanswered.append(Paths::child(folder, name));
    result.items = ItemLists::spliced(items, taken, placed);
    result.hiddenNames = hiddenNow;
    result.visible = visible && visible->recipe == recipe
        ? VisibleItems::patch(visible->list, result.items, removed, replaced, qsizetype(read.size()), recipe)
        : VisibleItems::Computed{VisibleItems::compute(result.items, recipe), recipe};
    return result;
}
} // namespace

FolderLoader::FolderLoader(QObject* parent)
    : QObject(parent)
{
    m_burst = new QTimer(this);
    m_burst->setSingleShot(true);
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kRewriteSettleMs);
    for (QTimer* timer : {m_burst, m_settle}) {
        connect(timer, &QTimer::timeout, this, [this] {
            m_burst->stop();
            m_settle->stop();
            Q_EMIT changed();
        });
    }
    m_watchWait = new QTimer(this);
    m_watchWait->setSingleShot(true);
    m_watchWait->setInterval(kWatchWaitMs);
    connect(m_watchWait, &QTimer::timeout, this, [this] {
        if (m_beginListing)
            std::exchange(m_beginListing, {})();
    });
}

// A listing still running is no longer wanted; the watch goes with its member.
FolderLoader::~FolderLoader()
{
    cancelListing();
}

void FolderLoader::start(const QString& folder, bool showHidden, const VisibleItems::Recipe& recipe)
{
    stop();
    m_folder = folder;
    m_showHidden = showHidden;
    m_recipe = recipe;
    // The listing begins once the watch is in place, so that every change it may not read is
    // reported. A watch slow to come (a volume that stopped answering, a folder of a million
    // entries) holds the listing back only a moment: coming after the listing began, it has the
    // folder listed again, for the changes between the two.
    const auto begun = std::make_shared<std::atomic<bool>>(false);
    const auto begin = [begun, job = listingJob()] {
        if (begun->exchange(true))
            return false;
        Queues::listing().start(job);
        return true;
    };
    const quint64 shown = m_shown;
    const QPointer<QObject> self(this);
    m_beginListing = [begin] { begin(); };
    m_watchWait->start();
    m_watch = FolderWatch::start(
        folder, [this](const FolderWatch::Changes& changes) { watched(changes); },
        [begin, self, shown](bool watched) {
            if (begin())
                return;
            if (watched) {
                Queues::onMain(self, [self, shown] {
                    auto* loader = static_cast<FolderLoader*>(self.data());
                    if (loader->m_shown == shown)
                        loader->watched({{}, true});
                });
            }
        });
}

void FolderLoader::watched(const FolderWatch::Changes& changes)
{
    // Beyond a few names the folder is listed whole: a flood of events keeps no set of names.
    m_wholeFolderChanged = m_wholeFolderChanged || changes.wholeFolder;
    if (!m_wholeFolderChanged) {
        m_changedNames.unite(changes.names);
        m_wholeFolderChanged = m_changedNames.size() > kMostEntriesRead;
    }
    if (m_wholeFolderChanged)
        m_changedNames.clear();
    // Entries the last reading read too are being written: their new values are shown now and
    // then while the writes go on, and soon after they stop, rather than a few times a second
    // at the cost of a new list of every item each time.
    const bool rewritten = !m_wholeFolderChanged && !m_changedNames.isEmpty() && m_lastRead.contains(m_changedNames);
    if (rewritten)
        m_settle->start();
    const int rewriteInterval =
        int(std::clamp<qsizetype>(m_listedCount / kRewriteItemsPerMs, kRewriteIntervalMs, kLongestRewriteIntervalMs));
    const int delay = rewritten ? rewriteInterval : kBurstDelayMs;
    if (!m_burst->isActive() || m_burst->remainingTime() > delay)
        m_burst->start(delay);
}

bool FolderLoader::refresh(const QList<FileItem>& items, const std::optional<VisibleItems::Computed>& visible)
{
    if (isListing() || !m_watch || m_wholeFolderChanged || m_changedNames.isEmpty())
        return false;
    const QString folder = m_folder;
    const bool showHidden = m_showHidden;
    const VisibleItems::Recipe recipe = m_recipe;
    const QSet<QString> names = std::exchange(m_changedNames, {});
    m_lastRead = names;
    const QSet<QByteArray> hiddenNames = m_hiddenNames;
    const quint64 sequence = ++m_sequence;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stop = stop;
    const QPointer<QObject> self(this);
    Queues::listing().start([self, folder, showHidden, recipe, names, hiddenNames, items, visible, sequence, stop] {
        const VolumeAdmission admission(folder, &Queues::listing());
        Listing listing = admission.admitted()
            ? relistEntries(folder, showHidden, names, hiddenNames, items, visible, recipe, *stop, admission)
            : silentListing();
        Queues::onMain(self, [self, sequence, listing = std::move(listing)] {
            static_cast<FolderLoader*>(self.data())->publish(sequence, listing);
        });
    });
    return true;
}

void FolderLoader::stop()
{
    ++m_shown;
    m_burst->stop();
    m_settle->stop();
    m_watchWait->stop();
    m_beginListing = {};
    m_watch.reset();
    cancelListing();
}

// A listing of an older load stops at its next entry: a file system that has stopped answering
// cannot hold the window on it.
void FolderLoader::cancelListing()
{
    if (m_stop)
        m_stop->store(true);
    m_stop.reset();
    m_dirty = false;
    ++m_sequence;
}

void FolderLoader::startListing()
{
    Queues::listing().start(listingJob());
}

std::function<void()> FolderLoader::listingJob()
{
    // This listing reads every entry, whatever changed before it.
    m_changedNames.clear();
    m_lastRead.clear();
    m_wholeFolderChanged = false;
    const QString folder = m_folder;
    const bool showHidden = m_showHidden;
    const VisibleItems::Recipe recipe = m_recipe;
    const quint64 sequence = ++m_sequence;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stop = stop;
    const QPointer<QObject> self(this);
    return [self, folder, showHidden, recipe, sequence, stop] {
        if (stop->load())
            return;
        // A volume with a read stuck is not read again: the listing says so at once.
        Listing listing = silentListing();
        {
            const VolumeAdmission admission(folder, &Queues::listing());
            if (admission.admitted())
                listing = listFolder(folder, showHidden, *stop, admission);
        }
        // Sorting a large folder here, while the window still shows the previous list, keeps
        // the window answering; a small one is sorted when it is shown.
        if (listing.items.size() >= VisibleItems::kComputedOnTheSpot && !stop->load()) {
            listing.visible = VisibleItems::Computed{VisibleItems::compute(listing.items, recipe), recipe};
            Trace::mark("visible list");
        }
        Queues::onMain(self, [self, sequence, listing = std::move(listing)] {
            static_cast<FolderLoader*>(self.data())->publish(sequence, listing);
        });
    };
}

void FolderLoader::publish(quint64 sequence, const Listing& listing)
{
    // Only the newest listing publishes: an older one finishing late must not replace what a
    // later start showed.
    if (sequence != m_sequence)
        return;
    m_stop.reset();
    const quint64 shown = m_shown;
    m_hiddenNames = listing.hiddenNames;
    m_listedCount = listing.items.size();
    Q_EMIT listed(m_folder, listing);
    // What the volume did not answer is asked again once it answers: the folder as if it had
    // changed, an entry as if it had changed alone.
    if (listing.silent) {
        VolumeAdmission::whenAnswering(m_folder, this, [this, shown] {
            if (shown == m_shown)
                Q_EMIT changed();
        });
    }
    for (const QString& path : listing.unanswered) {
        VolumeAdmission::whenAnswering(path, this, [this, shown, name = Paths::fileName(path)] {
            if (shown == m_shown)
                watched(FolderWatch::Changes{{name}, false});
        });
    }
    // The folder changed while it was read: one more listing, shown when it is done. Unless
    // whoever took the listing started another load meanwhile.
    if (sequence == m_sequence && std::exchange(m_dirty, false) && !refresh(listing.items, listing.visible))
        startListing();
}

std::optional<FileItem> FolderLoader::itemAt(const QString& path)
{
    const std::optional<FolderListing::Values> values = FolderListing::valuesAt(path);
    if (!values)
        return std::nullopt;
    FileKinds kinds;
    return itemFrom(path, Paths::fileName(path), values, folderKind(), kinds);
}
