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
// what it shows, which lives elsewhere. One thread per call is the caller's; the others end
// before `run` returns.
class TreeEmptying {
public:
    enum class Access {
        asItIs,
        // Owner read, write and search on each folder before it is opened: a tree this program
        // created may hold folders it made read-only once their contents were in.
        openToOwner,
    };

    // Raising `cancelled` stops every thread at its next entry; what was removed by then stays
    // removed.
    TreeEmptying(Access access, const std::atomic<bool>* cancelled);
    ~TreeEmptying();
    TreeEmptying(const TreeEmptying&) = delete;
    TreeEmptying& operator=(const TreeEmptying&) = delete;

    // Empties the folder open at `folder` (the descriptor is taken over and closed), leaving
    // the folder itself. A failure does not stop the others: every removable entry goes, and
    // one failure is returned (ECANCELED when cancelled), else 0. Mount points met are left in
    // place, with the folders that lead to them, and are not counted as that failure.
    [[nodiscard]] int run(int folder);

    // After run: the mount points left in place, as paths relative to the top folder, in no
    // particular order.
    const std::vector<QByteArray>& mountPointsLeft() const { return m_mountPointsLeft; }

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
        // A mount point lies below: the folder stays, and its removal is not tried.
        bool leadsToMount = false;
    };

    void work();
    // Removes the entries of `folder` and queues its subfolders.
    void empty(Folder& folder);
    // `folder` has no entries left: removes it, and then each parent that this leaves empty.
    void finish(Folder* folder);
    void note(int error);
    // Leaves the entry `name` of `folder` (the folder itself when empty) in place as a mount
    // point, with the folders that lead to it.
    void leaveMountPoint(Folder& folder, const QByteArray& name = {});
    bool leadsToMount(const Folder& folder);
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
    std::vector<QByteArray> m_mountPointsLeft;
    std::vector<std::thread> m_helpers;
};
