/*
 * Counts items in two ways. run sorts the listed paths on the calling thread, counting files and
 * links into its own shard and collecting the folders to walk, then lets FolderWalker's threads
 * add each entry to per-thread shards of ShardedTotals. A compare-exchange on the last publish
 * time lets one thread per interval sum the shards and publish under a mutex, and a done publish
 * follows unless cancelled. size instead recurses through one tree on the caller's thread, adding
 * logical sizes only.
 */
#include "TreeCount.h"

#include "DirectoryStream.h"
#include "FileDescriptor.h"
#include "FileSystem.h"
#include "FolderWalker.h"
#include "OffMainThread.h"
#include "Paths.h"

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// st_blocks counts 512-byte units whatever the file system's own block size, so 8 blocks give 4096
// bytes on disk.
constexpr qint64 kBlockSize = 512;

// The walking threads add to the totals at every entry; one shared set of counters would
// bounce its cache line between them. Each thread adds to a shard picked by its id, and a
// publish sums the shards.
struct alignas(64) Shard {
    std::atomic<qint64> bytes{0};
    std::atomic<qint64> onDisk{0};
    std::atomic<qint64> files{0};
    std::atomic<qint64> folders{0};
};

class ShardedTotals {
public:
    Shard& mine()
    {
        // Hashed once per thread. Two threads may land on one shard, which only costs contention,
        // since every counter is atomic.
        static thread_local const size_t index = std::hash<std::thread::id>()(std::this_thread::get_id());
        return m_shards[index % m_shards.size()];
    }

    // Each counter is read on its own, so a sum taken mid-walk may hold a file's count without its
    // bytes yet; addFile adds the count first.
    TreeCount::Totals sum() const
    {
        TreeCount::Totals totals;
        for (const Shard& shard : m_shards) {
            totals.bytes += shard.bytes.load(std::memory_order_relaxed);
            totals.onDisk += shard.onDisk.load(std::memory_order_relaxed);
            totals.files += shard.files.load(std::memory_order_relaxed);
            totals.folders += shard.folders.load(std::memory_order_relaxed);
        }
        return totals;
    }

private:
    std::array<Shard, 16> m_shards;
};

// A null status still counts the file, with no size: an entry that could not be read is one more
// file of 0 bytes.
void addFile(Shard& shard, const struct stat* info)
{
    shard.files.fetch_add(1, std::memory_order_relaxed);
    if (info) {
        shard.bytes.fetch_add(info->st_size, std::memory_order_relaxed);
        shard.onDisk.fetch_add(qint64(info->st_blocks) * kBlockSize, std::memory_order_relaxed);
    }
}

// The logical bytes below the folder open at `folder`, which lies on `device`, one folder after
// the other on the calling thread. Only a folder on another device can be a pseudo file system.
qint64 treeSize(int folder, dev_t device)
{
    DirectoryStream listing(folder, DirectoryStream::Descriptor::share);
    qint64 total = 0;
    while (const dirent* entry = listing.next()) {
        struct stat info {};
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(info.st_mode)) {
            total += info.st_size;
            continue;
        }
        const FileDescriptor child(::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // The child's own device is passed down, so a mount further below is compared against the
        // folder that holds it.
        if (child.valid() && (info.st_dev == device || !FileSystem::isPseudoFileSystem(child.get())))
            total += treeSize(child.get(), info.st_dev);
    }
    return total;
}

qint64 steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

namespace TreeCount {

void run(const QStringList& paths, const std::atomic<bool>& cancelled, const Publish& publish, const Clock& clock)
{
    OffMainThread::check("TreeCount::run");
    const Clock now = clock ? clock : Clock(steadyNanoseconds);
    std::atomic<qint64> lastPublish = now();
    ShardedTotals totals;
    Shard& own = totals.mine();
    QStringList folders;

    for (const QString& path : paths) {
        const QByteArray bytes = Paths::encoded(path);
        struct stat info {};
        if (::lstat(bytes.constData(), &info) != 0) {
            addFile(own, nullptr);
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            // A single folder stands for what it holds.
            if (paths.size() != 1)
                own.folders.fetch_add(1, std::memory_order_relaxed);
            const FileDescriptor folder(::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (folder.valid() && !FileSystem::isPseudoFileSystem(folder.get()))
                folders.append(path);
            continue;
        }
        struct stat target {};
        // Only a listed link to a folder counts as a folder; any other link, dangling ones too,
        // counts as a file of its own size.
        if (S_ISLNK(info.st_mode) && ::stat(bytes.constData(), &target) == 0 && S_ISDIR(target.st_mode)) {
            own.folders.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        addFile(own, &info);
    }

    std::mutex publishing;
    FolderWalker::walk(
        folders,
        [&](const FolderWalker::Entry& entry) {
            if (cancelled.load(std::memory_order_relaxed))
                return false;
            Shard& shard = totals.mine();
            if (entry.isFolder) {
                shard.folders.fetch_add(1, std::memory_order_relaxed);
            } else {
                struct stat info {};
                const bool read = ::fstatat(entry.folderFd, entry.name, &info, AT_SYMLINK_NOFOLLOW) == 0;
                addFile(shard, read ? &info : nullptr);
            }
            const qint64 time = now();
            qint64 last = lastPublish.load(std::memory_order_relaxed);
            // Only the thread whose compare-exchange succeeds publishes. With the last publish at
            // 0 and now at 250 ms, 250 ms exceeds the 200 ms interval: one thread sets 250 ms, and
            // any other that read 0 fails.
            if (time - last > kPublishIntervalNs && lastPublish.compare_exchange_strong(last, time)) {
                // Taken and handed on under one lock, so publishes leave in the order of their totals.
                const std::lock_guard lock(publishing);
                // Checked again under the lock, so no running total is published once cancellation
                // is seen.
                if (cancelled.load())
                    return false;
                publish(totals.sum(), false);
            }
            return true;
        },
        cancelled, FolderWalker::HiddenFolders::enter);

    if (cancelled.load())
        return;
    // The final totals go out under the same lock, so they never overlap a running publish.
    const std::lock_guard lock(publishing);
    publish(totals.sum(), true);
}

qint64 size(const QString& path)
{
    OffMainThread::check("TreeCount::size");
    const QByteArray bytes = Paths::encoded(path);
    struct stat info {};
    // stat comes first, so a link to a missing target gives 0. lstat then measures the link
    // itself, so a link to a file counts its own size.
    if (::stat(bytes.constData(), &info) != 0 || ::lstat(bytes.constData(), &info) != 0)
        return 0;
    if (!S_ISDIR(info.st_mode))
        return info.st_size;
    const FileDescriptor folder(::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return folder.valid() && !FileSystem::isPseudoFileSystem(folder.get()) ? treeSize(folder.get(), info.st_dev) : 0;
}

} // namespace TreeCount
