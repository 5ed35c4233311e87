#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Empties a folder tree on a few threads, each folder's entries removed by whichever thread
// lists it and each folder removed once its last subfolder is: removing many files waits on
// the file system's journal and locks more than on the disk, and folders apart do not wait for
// each other. Links are removed themselves and never entered. One thread per call is the
// caller's; the others end before `run` returns.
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
    // one failure is returned (ECANCELED when cancelled), else 0.
    [[nodiscard]] int run(int folder);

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
    };

    void work();
    // Removes the entries of `folder` and queues its subfolders.
    void empty(Folder& folder);
    // `folder` has no entries left: removes it, and then each parent that this leaves empty.
    void finish(Folder* folder);
    void note(int error);
    bool cancelled() const { return m_cancelled && m_cancelled->load(std::memory_order_relaxed); }

    const Access m_access;
    const std::atomic<bool>* m_cancelled;
    std::mutex m_mutex;
    std::condition_variable m_changed; // a folder was queued, or the work ended
    std::deque<Folder> m_folders;      // every folder met, at stable addresses
    std::vector<Folder*> m_queue;      // taken from the back: the walk stays deep, descriptors few
    int m_busy = 0;
    bool m_done = false;
    int m_error = 0;
    std::vector<std::thread> m_helpers;
};
