#pragma once

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>

// The stand-ins for the main queue and the global queue. Listings get a pool of their own and
// long jobs (copies, walks, counts, archives) another, so a long copy never starves a listing;
// thumbnails a third, small one, so decoding never starves either.
namespace Queues {

QThreadPool& listing();
QThreadPool& longJobs();
QThreadPool& thumbnails();
// For reads that may never return (a volume that stopped answering): never waited for, never
// joined and never destroyed, so a stuck read cannot hold up quitting or any other work. A
// caller sends at most one read per volume at a time, so a few threads do.
QThreadPool& mayHang();

// Stops every long job, drops the listings and thumbnails still waiting and returns once no
// pool runs anything. Called when the event loop has ended, before the application object
// goes (decoders use image plugins it unloads; copies must remove their partial files); also
// run by the application's destructor for programs that do not call it. Main thread.
void shutDown();

// How shutDown stops the long jobs before it joins the pools: a call that cancels every one
// and returns once all have tidied up. Set by the long-job registry when it is made; main thread.
void setLongJobStopper(std::function<void()> stop);

// Runs `work` on the main thread as soon as the event loop gets to it. Safe from any thread.
void onMain(std::function<void()> work);

// The same, for work that belongs to `context`: it is dropped when the object is gone by the
// time the main thread gets to it, also when it was gone before this call. Make the QPointer
// on the main thread when the job starts and hand copies of it to the worker.
void onMain(const QPointer<QObject>& context, std::function<void()> work);

} // namespace Queues
