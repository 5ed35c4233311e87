#pragma once

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>

// The stand-ins for the main queue and the global queue. Listings get a pool of their own and
// long jobs (copies, walks, counts, archives) another, so a long copy never starves a listing.
namespace Queues {

QThreadPool& listing();
QThreadPool& longJobs();

// Runs `work` on the main thread as soon as the event loop gets to it. Safe from any thread.
void onMain(std::function<void()> work);

// The same, for work that belongs to `context`: it is dropped when the object is gone by the
// time the main thread gets to it, also when it was gone before this call. Make the QPointer
// on the main thread when the job starts and hand copies of it to the worker.
void onMain(const QPointer<QObject>& context, std::function<void()> work);

} // namespace Queues
