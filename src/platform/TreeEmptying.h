#pragma once

#include "MountBoundary.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Empties a folder tree on a few threads, each folder's entries removed by whichever thread
// lists it and each folder removed once its last subfolder is: removing many files waits on
// the file system's journal and locks more than on the disk, and folders apart do not wait for
// each other. Links are removed themselves and never entered, and so are other mounts (a file
// system mounted inside, a bind mount of a folder or a file): removing below one would empty
// what it shows, which lives elsewhere. A locked item of a user's tree stays too, with the
// folders that hold it: the lock (no write bit) means the item is not to be deleted, wherever it
// lies, and the kernel does not refuse to unlink it from a folder that can be written. One
// thread per call is the caller's; the others end before `run` returns.
class TreeEmptying {
public:
    enum class Access {
        // A user's tree: each folder as it is, and a locked item left in place.
        asItIs,
        // A tree this program created: owner read, write and search on each folder before it is
        // opened, since it may hold folders it made read-only once their contents were in, and
        // locked items removed as any other, since they are copies of the program's own making.
        openToOwner,
    };

    // An entry left in place, as a path relative to the top folder, and why.
    struct Left {
        QByteArray path;
        int error = 0; // EBUSY for a mount point, EPERM for a locked item
    };

    // Raising `cancelled` stops every thread at its next entry; what was removed by then stays
    // removed.
    TreeEmptying(Access access, const std::atomic<bool>* cancelled);
    ~TreeEmptying();
    TreeEmptying(const TreeEmptying&) = delete;
    TreeEmptying& operator=(const TreeEmptying&) = delete;

    // Empties the folder open at `folder` (the descriptor is taken over and closed), leaving
    // the folder itself. A failure does not stop the others: every removable entry goes, and
    // one failure is returned (ECANCELED when cancelled), else 0. Mount points and locked items
    // met, and items the kernel refuses to unlink (EPERM: an immutable or append-only one), are
    // left in place with the folders that lead to them, and are not counted as that failure.
    [[nodiscard]] int run(int folder);

    // After run: the entries left in place, in no particular order.
    const std::vector<Left>& left() const { return m_left; }

    // Whether the item whose status MountBoundary::read gave as `info` stays, with all it
    // holds, when a tree is emptied with `access`: in a user's tree, a locked one, and one the
    // kernel keeps from change (immutable, append-only), whose entries could not go without
    // changing it.
    static bool keeps(Access access, const struct statx& info);

    // Gives the folder `name` of `parent`, whose status is `info`, owner access when `access`
    // asks for it; 0 or an errno value.
    static int openToOwner(int parent, const char* name, mode_t mode, Access access);

private:
    struct Folder {
        Folder* parent = nullptr; // none for the top
        QByteArray name;
        int fd = -1;
        int subfoldersLeft = 0;
        bool listed = false;
        // An entry left in place lies below: the folder stays, and its removal is not tried.
        bool holdsLeft = false;
    };

    void work();
    // Removes the entries of `folder` and queues its subfolders.
    void empty(Folder& folder);
    // `folder` has no entries left: removes it, and then each parent that this leaves empty.
    void finish(Folder* folder);
    void note(int error);
    // Leaves the entry `name` of `folder` (the folder itself when empty) in place for the
    // reason `error`, with the folders that lead to it.
    void leave(Folder& folder, int error, const QByteArray& name = {});
    bool holdsLeft(const Folder& folder);
    bool cancelled() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }

    const Access m_access;
    const std::atomic<bool>* m_cancelled;
    std::optional<MountBoundary> m_boundary; // the top's mount, read when run starts
    std::mutex m_mutex;
    std::condition_variable m_changed; // a folder was queued, or the work ended
    std::deque<Folder> m_folders;      // every folder met, at stable addresses
    std::vector<Folder*> m_queue;      // taken from the back: the walk stays deep, descriptors few
    int m_busy = 0;
    bool m_done = false;
    int m_error = 0;
    std::vector<Left> m_left;
    std::vector<std::thread> m_helpers;
};
