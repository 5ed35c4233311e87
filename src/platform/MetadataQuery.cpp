/*
 * Runs one search over a list of scope folders on a background job and hands the found items back
 * through gatheringFinished. The setters only store values; start copies them into the job, so
 * they must be set before start, and a change made later does not reach a search already running.
 * The job runs one of three searches, chosen by the predicate's kind: a walk matching names, a
 * walk keeping images and movies, or a read of the recently used list. It then sorts by last use
 * when asked and cuts to the limit. stop, also called by the destructor, raises the job's cancel
 * flag, which both the walks and the delivery check.
 */
#include "MetadataQuery.h"

#include "FileDates.h"
#include "FolderWalker.h"
#include "NameMatcher.h"
#include "Paths.h"
#include "RecentlyUsed.h"

#include <QDir>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>

#include <algorithm>

#include <sys/stat.h>

namespace {

using Item = MetadataQuery::Item;

const QString kDesktopEntryType = QStringLiteral("application/x-desktop");

// Collects what the walking threads keep, up to the limit.
class Collector {
public:
    // A limit of zero or less means no limit.
    explicit Collector(int limit) : m_limit(limit) {}

    // False once the limit is reached: the walk then ends.
    bool add(Item item)
    {
        QMutexLocker lock(&m_mutex);
        // Several walking threads may call add after one of them has already filled the list, so a
        // full list refuses the item instead of growing past the limit.
        if (m_limit > 0 && m_items.size() >= m_limit)
            return false;
        m_items.append(std::move(item));
        // With limit 2, the first add leaves 1 item and returns true; the second leaves 2 and
        // returns false, which ends the walk.
        return m_limit <= 0 || m_items.size() < m_limit;
    }
    QList<Item> take()
    {
        QMutexLocker lock(&m_mutex);
        // Moves the items out; called once, after the walk has returned.
        return std::move(m_items);
    }

private:
    QMutex m_mutex;
    QList<Item> m_items;
    int m_limit;
};

QString entryPath(const FolderWalker::Entry& entry)
{
    QByteArray bytes = entry.folder;
    // Adds a slash only when the folder lacks one: "/a" and "b" give "/a/b", while "/" and "b"
    // give "/b".
    if (!bytes.endsWith('/'))
        bytes.append('/');
    bytes.append(entry.name, static_cast<qsizetype>(entry.nameLength));
    return Paths::decoded(bytes);
}

// The MIME type of a name by its extension, remembered per thread: the MIME database
// serialises its callers, and a walk meets the same few extensions again and again.
QString typeByExtension(const char* name, size_t length)
{
    // One cache per thread, so no lock is needed to read or fill it.
    thread_local QHash<QByteArray, QString> known;
    const char* dot = static_cast<const char*>(memrchr(name, '.', length));
    // A name with no dot, or whose only dot is its first character (".profile"), has no extension
    // and gets an empty type.
    if (!dot || dot == name)
        return {};
    const QByteArray extension(dot, static_cast<qsizetype>(name + length - dot));
    auto found = known.constFind(extension);
    if (found == known.constEnd()) {
        // The "x" in front turns the extension into a whole file name ("photo.jpg" gives ".jpg"
        // and the probe "x.jpg"); matching by extension alone never opens a file.
        const QString probe = QStringLiteral("x") + QString::fromUtf8(extension);
        found = known.insert(extension,
                             QMimeDatabase().mimeTypeForFile(probe, QMimeDatabase::MatchExtension).name());
    }
    return *found;
}

QList<Item> walkForNames(const QStringList& scopes, const QString& pattern, const MetadataQuery::Filter& filter,
                         int limit, const std::atomic<bool>& stop)
{
    const NameMatcher matcher(pattern);
    Collector kept(limit);
    FolderWalker::walk(
        scopes,
        [&](const FolderWalker::Entry& entry) {
            // Returning true skips this entry but lets the walk go on.
            if (!matcher.matches(entry.name, entry.nameLength))
                return true;
            Item item{entryPath(entry), scopes.at(entry.scopeIndex), {}, {}, {}, {}};
            // The filter runs only for names that already match, and only after the path is built.
            if (filter && !filter(item.path, item.scope))
                return true;
            return kept.add(std::move(item));
        },
        stop);
    return kept.take();
}

QList<Item> walkForMedia(const QStringList& scopes, const MetadataQuery::Filter& filter, int limit,
                         const std::atomic<bool>& stop)
{
    Collector kept(limit);
    FolderWalker::walk(
        scopes,
        [&](const FolderWalker::Entry& entry) {
            // Folders and other non-regular entries never count as media.
            if (!entry.isRegularFile)
                return true;
            const QString type = typeByExtension(entry.name, entry.nameLength);
            if (!type.startsWith(QLatin1String("image/")) && !type.startsWith(QLatin1String("video/")))
                return true;
            Item item{entryPath(entry), scopes.at(entry.scopeIndex), type, {}, {}, {}};
            if (filter && !filter(item.path, item.scope))
                return true;
            // Only JPEG files are read for a content date; every kept item gets its birth time.
            if (type == QLatin1String("image/jpeg"))
                item.contentCreated = FileDates::exifOriginal(item.path);
            item.fileCreated = FileDates::birthTime(entry.folderFd, entry.name);
            return kept.add(std::move(item));
        },
        stop);
    return kept.take();
}

QList<Item> readRecent(const QStringList& scopes, const QDateTime& since, const MetadataQuery::Filter& filter)
{
    const QMimeDatabase types;
    QList<Item> found;
    for (const RecentlyUsed::Entry& entry : RecentlyUsed::read(RecentlyUsed::file())) {
        // Entries without a valid time, or used before `since`, are skipped.
        if (!entry.lastUsed.isValid() || entry.lastUsed < since)
            continue;
        // The first scope strictly containing the path is chosen; an entry that is a scope folder
        // itself matches none.
        const auto scope = std::find_if(scopes.cbegin(), scopes.cend(), [&](const QString& folder) {
            return Paths::isSameOrInside(entry.path, folder) && entry.path != folder;
        });
        if (scope == scopes.cend())
            continue;
        // The type the list recorded is preferred; otherwise the extension decides.
        const QString type = entry.mimeType.isEmpty()
            ? types.mimeTypeForFile(entry.path, QMimeDatabase::MatchExtension).name()
            : entry.mimeType;
        if (type == kDesktopEntryType)
            continue;
        struct stat info {};
        // stat follows links: an item that is gone, or whose target is a folder, is skipped.
        if (::stat(Paths::encoded(entry.path).constData(), &info) != 0 || S_ISDIR(info.st_mode))
            continue;
        if (filter && !filter(entry.path, *scope))
            continue;
        found.append({entry.path, *scope, type, {}, {}, entry.lastUsed});
    }
    return found;
}

} // namespace

MetadataQuery::Predicate MetadataQuery::Predicate::fileNameLike(const QString& pattern)
{
    Predicate predicate;
    predicate.m_kind = Kind::fileName;
    predicate.m_pattern = pattern;
    return predicate;
}

MetadataQuery::Predicate MetadataQuery::Predicate::imageOrMovie()
{
    Predicate predicate;
    predicate.m_kind = Kind::media;
    return predicate;
}

MetadataQuery::Predicate MetadataQuery::Predicate::lastUsedSince(const QDateTime& since)
{
    Predicate predicate;
    predicate.m_kind = Kind::recent;
    predicate.m_since = since;
    return predicate;
}

MetadataQuery::MetadataQuery(QObject* parent) : QObject(parent) {}

MetadataQuery::~MetadataQuery()
{
    stop();
}

void MetadataQuery::setScopes(const QStringList& scopes)
{
    m_scopes = scopes;
}

void MetadataQuery::setPredicate(const Predicate& predicate)
{
    m_predicate = predicate;
}

void MetadataQuery::setSort(Sort sort)
{
    m_sort = sort;
}

void MetadataQuery::setFilter(Filter filter)
{
    m_filter = std::move(filter);
}

void MetadataQuery::setLimit(int limit)
{
    m_limit = limit;
}

QString MetadataQuery::homeScope()
{
    return Paths::canonical(QDir::homePath());
}

void MetadataQuery::start()
{
    // Once per object: a second call does nothing, even after stop.
    if (m_started)
        return;
    m_started = true;
    // A job, so that the quit stops a walk of a large tree; one that reads, so that the quit
    // never waits for a walk stuck on a volume that stopped answering.
    m_job->start(
        [scopes = m_scopes, predicate = m_predicate, sort = m_sort, filter = m_filter, limit = m_limit](const LongJob& job) {
            const std::atomic<bool>& stop = job.cancelFlag();
            QList<Item> results;
            switch (predicate.m_kind) {
            case Predicate::Kind::fileName:
                results = walkForNames(scopes, predicate.m_pattern, filter, limit, stop);
                break;
            case Predicate::Kind::media:
                results = walkForMedia(scopes, filter, limit, stop);
                break;
            case Predicate::Kind::recent:
                results = readRecent(scopes, predicate.m_since, filter);
                break;
            }
            // Stable, so items with equal last-use times keep the order in which they were found.
            if (sort == Sort::lastUsedNewestFirst)
                std::stable_sort(results.begin(), results.end(),
                                 [](const Item& a, const Item& b) { return a.lastUsed > b.lastUsed; });
            // The recent list is read with no limit of its own, so this cut is what bounds it; the
            // walks have already stopped at the limit.
            if (limit > 0 && results.size() > limit)
                results.resize(limit);
            return results;
        },
        [this](const std::optional<QList<Item>>& results) {
            // Stopped while the delivery was on its way: the owner no longer wants it.
            if (!m_job->isCancelled())
                Q_EMIT gatheringFinished(results.value_or(QList<Item>()));
        },
        this);
}

void MetadataQuery::stop()
{
    // Only raises the flag: the walk ends at its next check, and a result already on its way is
    // not emitted.
    m_job->cancel();
}
