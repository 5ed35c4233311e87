#pragma once

#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <functional>

// Counts what a list of items holds: files, folders, and the files' logical and allocated
// sizes, walking every folder among them (hidden ones included) with the folder walker's
// threads. No symbolic link is followed: a link counts as a file of its own size, except that a
// listed link to a folder counts as one folder and is not entered. The pseudo file systems
// are never entered. Blocks: never on the main thread (OffMainThread checks it).
namespace TreeCount {

struct Totals {
    qint64 bytes = 0;
    qint64 onDisk = 0;
    qint64 files = 0;
    qint64 folders = 0;
};

// Monotonic nanoseconds.
using Clock = std::function<qint64()>;
// Called on the counting threads, one call at a time, in the order the totals were taken.
using Publish = std::function<void(const Totals& totals, bool done)>;

// While walking, running totals are published whenever strictly more than this has passed
// since the start or the last publish; the listed items themselves publish nothing.
constexpr qint64 kPublishIntervalNs = 200'000'000;

// Counts `paths` (canonical) and publishes the final totals with `done` set. Once `cancelled`
// is seen, which is checked before every entry of a walk, it returns without publishing
// anything more. A single listed folder is not counted itself, only what it holds. An empty
// clock means the steady clock.
void run(const QStringList& paths, const std::atomic<bool>& cancelled, const Publish& publish,
         const Clock& clock = {});

// The logical bytes of one item, a folder's whole tree counted, walked on the calling thread;
// links count as themselves and are never entered, nor are the pseudo file systems. 0 when the
// item cannot be read. A link given as the item counts 0 when its target is missing.
qint64 size(const QString& path);

} // namespace TreeCount
