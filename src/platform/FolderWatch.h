#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

// Reports changes of one folder: an entry added, removed or renamed inside it, an entry written
// or its attributes changed in place, and the folder's own rename, deletion or unmounting. All
// watches share one inotify descriptor read on the main thread. Each batch of events read from
// the descriptor calls a watch's callback once; when the kernel's queue overflowed, every watch
// is called, since any of them may have missed events. While events keep coming (a file written
// in many small pieces), the descriptor is read at most once per short pause, and the kernel
// merges the repeats meanwhile: a flood costs the main thread a few batches a second, not one
// wake-up per write. Destroying the watch releases the folder, also when the kernel's watch
// comes only after it. Main thread, but for the callback named below.
class FolderWatch {
public:
    // What one batch of events changed: the names of the entries added, removed, renamed or
    // changed in place, or the whole folder (its own rename, deletion or unmounting, or events
    // the kernel dropped).
    struct Changes {
        QSet<QString> names;
        bool wholeFolder = false;
    };

    // Watches `folder`, calling `changed` on the main thread. The kernel's watch is added on a
    // thread of its own: adding it looks the folder up, which waits on a volume that stopped
    // answering, and marks every entry of the folder that the kernel holds, which takes a while
    // in a folder of a million. `added` runs on that thread once the watch reports every change
    // from then on, with true, or once the folder turned out not to be watchable (missing, not a
    // folder, the system's limit of watches reached), with false; on a volume known not to
    // answer it runs at once, on the calling thread, with false. It runs also when the watch
    // was destroyed meanwhile.
    static std::unique_ptr<FolderWatch> start(const QString& folder, std::function<void(const Changes&)> changed,
                                              std::function<void(bool watched)> added = {});

    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Called on the adding thread each time the kernel's watch of `folder` was added, before
    // it is taken; lets tests hold an add back. nullopt removes it.
    static void setAddHookForTesting(std::optional<std::function<void(const QString& folder)>> hook);

private:
    // What the adding thread and the main thread share of one watch, under the watches' mutex
    // but for `changed`, which only the main thread reads.
    struct Slot {
        std::function<void(const Changes&)> changed;
        // The kernel's watch, once added and until the kernel or this program removes it.
        int descriptor = -1;
        bool alive = true;
    };

    explicit FolderWatch(std::shared_ptr<Slot> slot);
    static bool ensureDescriptor();
    // Adds the kernel's watch of `folder` for `slot`, on the adding thread; whether it is in
    // place.
    static bool add(const QString& folder, const std::shared_ptr<Slot>& slot);
    // Removes the kernel's watch `descriptor` when no slot uses it any more. Under the
    // watches' mutex.
    static void release(int descriptor);
    static void readEvents();
    // Leaves the descriptor unread for a moment after a batch.
    static void pauseReading();

    std::shared_ptr<Slot> m_slot;

    static inline int s_inotify = -1;
    static inline QSocketNotifier* s_notifier = nullptr;
    // The kernel hands out one descriptor per watched inode, so watches of the same folder
    // share it and it is removed with the last of them.
    static inline QMultiHash<int, std::shared_ptr<Slot>> s_watches;
    // When each kernel's watch was last removed, by this program or the kernel, counted in
    // removals. An add that ran before the removal of the watch it was handed is added again.
    static inline QHash<int, quint64> s_removedAt;
    static inline quint64 s_removals = 0;
    static inline int s_adding = 0;
};
