/*
 * Empties a tree on several threads. run queues the top folder and works on the caller's thread.
 * work() takes folders from the back of a shared queue, and empty() unlinks each folder's
 * non-folder entries and queues its subfolders as Folder records, starting helper threads as the
 * queue grows. A folder is finished once it is listed and its last subfolder is done: finish()
 * removes it and climbs to each parent this leaves done. The queue, the busy count, the per-folder
 * counters and flags, the kept entries and the first error are shared under one mutex.
 */
#include "TreeEmptying.h"

#include "DirectoryStream.h"
#include "ItemAttributes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr unsigned kMostThreads = 8;
} // namespace

TreeEmptying::TreeEmptying(Access access, const std::atomic<bool>* cancelled)
    : m_access(access)
    , m_cancelled(cancelled)
{
}

TreeEmptying::~TreeEmptying()
{
    // A cancelled run leaves folders it had opened and not finished.
    for (const Folder& folder : m_folders) {
        if (folder.fd >= 0)
            close(folder.fd);
    }
}

bool TreeEmptying::keeps(Access access, const struct statx& info)
{
    constexpr auto kUnchangeable = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    return access == Access::asItIs
        && (ItemAttributes::isLocked(mode_t(info.stx_mode)) || (info.stx_attributes & kUnchangeable) != 0);
}

// Adds owner read, write and search and keeps every other mode bit, so 0555 becomes 0755.
int TreeEmptying::openToOwner(int parent, const char* name, mode_t mode, Access access)
{
    if (access == Access::asItIs || (mode & S_IRWXU) == S_IRWXU)
        return 0;
    return fchmodat(parent, name, (mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int TreeEmptying::run(int folder)
{
    Folder& top = m_folders.emplace_back();
    top.fd = folder;
    m_boundary.emplace(folder);
    m_queue.push_back(&top);
    work();
    // Every thread has left its work by now: no folder is busy and none is queued.
    for (std::thread& helper : m_helpers)
        helper.join();
    return cancelled() ? ECANCELED : m_error;
}

void TreeEmptying::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_done || !m_queue.empty() || m_busy == 0; });
        if (m_done || (m_queue.empty() && m_busy == 0) || cancelled())
            break;
        Folder* folder = m_queue.back();
        m_queue.pop_back();
        // Counted busy before the lock drops, so no other thread sees nothing queued and none busy
        // while this folder may still queue subfolders.
        ++m_busy;
        lock.unlock();
        empty(*folder);
        lock.lock();
        // Set under the lock that finish() also takes. Either the last subfolder's finish sees the
        // folder listed and climbs into it, or this thread sees none left, so the folder is
        // finished exactly once.
        folder->listed = true;
        if (folder->subfoldersLeft == 0) {
            lock.unlock();
            finish(folder);
            lock.lock();
        }
        // Busy until finished: a folder removed here may leave its parent to remove.
        if (--m_busy == 0)
            m_changed.notify_all();
    }
    // The first thread out tells the rest to stop, including those waiting.
    m_done = true;
    m_changed.notify_all();
}

void TreeEmptying::empty(Folder& folder)
{
    // Only the top comes opened; a subfolder is opened by the thread that lists it.
    if (folder.fd < 0) {
        const Folder& parent = *folder.parent;
        struct statx info {};
        if (const int error = MountBoundary::read(parent.fd, folder.name.constData(), info))
            return note(error);
        // Told before the folder's mode is touched: a mount's root is not ours to change.
        if (m_boundary->isOther(info))
            return leave(folder, EBUSY);
        if (keeps(m_access, info))
            return leave(folder, EPERM);
        // Done before the open, so a folder made read-only can still be listed and emptied.
        if (const int error = openToOwner(parent.fd, folder.name.constData(), info.stx_mode, m_access))
            return note(error);
        folder.fd = openat(parent.fd, folder.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder.fd < 0)
            return note(errno);
    }
    DirectoryStream listing(folder.fd, DirectoryStream::Descriptor::share);
    if (!listing.isOpen())
        return note(listing.error());
    std::vector<QByteArray> subfolders;
    while (const dirent* entry = listing.next()) {
        if (cancelled())
            return;
        const char* name = entry->d_name;
        bool isFolder = entry->d_type == DT_DIR;
        // A link is never locked; anything else of a user's tree is looked at for its lock.
        const bool lockMatters = m_access == Access::asItIs && !isFolder && entry->d_type != DT_LNK;
        // DT_UNKNOWN gives no type, so the status is read. A locked folder is judged by keeps()
        // when it is listed itself.
        if (entry->d_type == DT_UNKNOWN || lockMatters) {
            struct stat info {};
            if (fstatat(folder.fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                note(errno);
                continue;
            }
            isFolder = S_ISDIR(info.st_mode);
            if (!isFolder && m_access == Access::asItIs && ItemAttributes::isLocked(info.st_mode)) {
                leave(folder, EPERM, name);
                continue;
            }
        }
        if (isFolder)
            subfolders.emplace_back(name);
        else if (unlinkat(folder.fd, name, 0) != 0) {
            // EBUSY: a file bind-mounted here; EPERM: one the kernel keeps (immutable,
            // append-only, or another's in a sticky folder).
            if (errno == EBUSY || errno == EPERM)
                leave(folder, errno, name);
            else
                note(errno);
        }
    }
    note(listing.error());
    if (subfolders.empty())
        return;
    const std::lock_guard lock(m_mutex);
    folder.subfoldersLeft += static_cast<int>(subfolders.size());
    for (QByteArray& name : subfolders) {
        // The deque keeps each record at its address, so the parent and queue pointers stay valid
        // as it grows.
        Folder& subfolder = m_folders.emplace_back();
        subfolder.parent = &folder;
        subfolder.name = std::move(name);
        m_queue.push_back(&subfolder);
    }
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    // Counts the caller's thread too, so there are at most seven helpers. Helpers stop at the
    // thread limit or at the queue's length: with 8 threads, none started yet and 2 queued, two
    // start. hardware_concurrency may report 0, so the clamp keeps at least one.
    while (m_helpers.size() + 1 < threads && m_helpers.size() < m_queue.size())
        m_helpers.emplace_back([this] { work(); });
    m_changed.notify_all();
}

void TreeEmptying::finish(Folder* folder)
{
    while (folder->parent) {
        if (cancelled())
            return;
        // A folder left in place, or never opened, has no descriptor and is not removed, though
        // its parent's count still drops.
        if (folder->fd >= 0) {
            close(folder->fd);
            folder->fd = -1;
            if (!holdsLeft(*folder) && unlinkat(folder->parent->fd, folder->name.constData(), AT_REMOVEDIR) != 0)
                note(errno);
        }
        const std::lock_guard lock(m_mutex);
        Folder* parent = folder->parent;
        // The parent is finished here only when its listing is done and this was its last
        // subfolder.
        if (--parent->subfoldersLeft > 0 || !parent->listed)
            return;
        folder = parent;
    }
    // The top stays for the caller, who opened it, to remove.
    close(folder->fd);
    folder->fd = -1;
}

void TreeEmptying::leave(Folder& folder, int error, const QByteArray& name)
{
    const bool isFolder = name.isEmpty();
    Folder* holder = isFolder ? folder.parent : &folder;
    // Names and parents are fixed once a folder is queued: the path needs no lock.
    QByteArray path = isFolder ? folder.name : name;
    // The path is built up to the top, whose name is empty and left out: a locked file f in
    // top/a/b gives a/b/f.
    for (const Folder* step = holder; step->parent; step = step->parent)
        path = step->name + '/' + path;
    const std::lock_guard lock(m_mutex);
    m_left.push_back({std::move(path), error});
    for (Folder* step = holder; step; step = step->parent)
        step->holdsLeft = true;
}

bool TreeEmptying::holdsLeft(const Folder& folder)
{
    const std::lock_guard lock(m_mutex);
    return folder.holdsLeft;
}

void TreeEmptying::note(int error)
{
    const std::lock_guard lock(m_mutex);
    if (m_error == 0)
        m_error = error;
}
