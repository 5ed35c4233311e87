#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// Reports changes of one folder: an entry added, removed or renamed inside it, an entry written
// or its attributes changed in place, and the folder's own rename, deletion or unmounting. All
// watches share one inotify descriptor read on the main thread. Each batch of events read from
// the descriptor calls a watch's callback once; when the kernel's queue overflowed, every watch
// is called, since any of them may have missed events. While events keep coming (a file written
// in many small pieces), the descriptor is read at most once per short pause, and the kernel
// merges the repeats meanwhile: a flood costs the main thread a few batches a second, not one
// wake-up per write. Destroying the watch releases the folder.
class FolderWatch {
public:
    // What one batch of events changed: the names of the entries added, removed, renamed or
    // changed in place, or the whole folder (its own rename, deletion or unmounting, or events
    // the kernel dropped).
    struct Changes {
        QSet<QString> names;
        bool wholeFolder = false;
    };

    // None when the folder cannot be watched (missing, not a folder, or the system's limit of
    // watches reached): the caller shows it unwatched.
    static std::unique_ptr<FolderWatch> start(const QString& folder, std::function<void(const Changes&)> changed);

    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

private:
    FolderWatch(int descriptor, std::function<void(const Changes&)> changed);
    static bool ensureDescriptor();
    static void readEvents();
    // Leaves the descriptor unread for a moment after a batch.
    static void pauseReading();

    int m_descriptor = -1;
    std::function<void(const Changes&)> m_changed;

    // The kernel hands out one descriptor per watched inode, so watches of the same folder
    // share it and it is removed with the last of them.
    static inline int s_inotify = -1;
    static inline QSocketNotifier* s_notifier = nullptr;
    static inline QMultiHash<int, FolderWatch*> s_watches;
    // Every watch that still exists, registered or dropped by the kernel.
    static inline QSet<FolderWatch*> s_alive;
};
