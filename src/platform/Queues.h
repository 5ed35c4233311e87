#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>

// The stand-ins for the main queue and the global queue. Listings get a pool of their own, the
// long jobs that write (copies, removals, archives) another, so a long copy never starves a
// listing, and the long jobs that only read (searches, counts) a third, so a walk stuck on a
// volume never holds a copy back; thumbnails a small one, so decoding never starves any.
// Work that touches no user's path (sorting, sums over items) has a pool of its own, so it
// never queues behind a read that waits on a volume. Every read of a user's path on these pools
// goes through VolumeAdmission, so a volume that stopped answering holds one thread of them.
//
// Work that reads a user's path may never return (a volume that stopped answering): the pools
// that take it (listings, long reads, thumbnails and the reads of mayHang) are never joined,
// and are never destroyed, so that such a read cannot hold up quitting. Nor can a long job that
// writes, waiting in the kernel on such a volume: the long jobs' pool is never destroyed
// either, and the quit waits for it only until its deadline. The computing pool is joined at the quit.
//
// The pools are made on first use; any thread may use them.
namespace Queues {

QThreadPool& listing();
QThreadPool& longJobs();
// For the long jobs that only read, and the folder walker's helpers.
QThreadPool& longReads();
QThreadPool& thumbnails();
// For the reads that may never return that are not listings nor thumbnails (probes, volume
// figures). A caller sends at most one read per volume at a time, so a few threads do.
QThreadPool& mayHang();
// For work on items already read, which never touches a user's path and always returns.
QThreadPool& computing();

// The pools' part of the quit, once the long jobs that write have withdrawn or had their
// grace: drops what still waits on the pools that are never joined, and gives what runs on
// every pool until `deadline` to end. Returns whether every pool is idle then; when not, some
// work is stuck on a volume and the caller must not wait for it. Main thread.
bool finish(QDeadlineTimer deadline);

// Runs `work` on the main thread as soon as the event loop gets to it. Safe from any thread.
void onMain(std::function<void()> work);

// The same, for work that belongs to `context`: it is dropped when the object is gone by the
// time the main thread gets to it, also when it was gone before this call. Make the QPointer
// on the main thread when the job starts and hand copies of it to the worker.
void onMain(const QPointer<QObject>& context, std::function<void()> work);

} // namespace Queues
