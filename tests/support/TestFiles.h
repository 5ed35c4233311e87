#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <future>

// Small fixture files for the tests that act on disk, named by a path's own bytes (see Paths),
// so a name that is not UTF-8 is made as it is.
namespace TestFiles {

// Creates or replaces the file at `path` with `content`; a failure fails the running test.
void write(const QString& path, const QByteArray& content = "content");

// Creates an empty file at `path`, with the folders above it; aborts the test run when it cannot.
void touch(const QString& path);

// Creates a UNIX socket file at `path`, as a running program leaves one; a failure fails the
// running test.
void socket(const QString& path);

// Creates a FIFO at `path`; a failure fails the running test.
void fifo(const QString& path);

// Opens the FIFO at `path` for writing and closes it at once, which wakes a reader blocked on
// it with an end of file: a test that failed by blocking there can still end.
void releaseFifo(const QString& path);

// One entry of createFiles: a path under the root; one that ends in "/" is a folder, any other
// a file holding `content`.
struct Entry {
    QString path;
    QByteArray content = "content";
};

// Makes every entry under `root`, in order, with the folders above it; a failure fails the
// running test.
void createFiles(const QString& root, const QList<Entry>& entries);

// Sets or clears the kernel's immutable flag of the item at `path` (chattr +i), which keeps
// even root from changing or removing it; false when the user or the file system cannot. A
// test that sets it clears it again, or its folder cannot be removed.
bool setImmutable(const QString& path, bool immutable);

// The whole content of the file at `path`; empty when it cannot be read.
QByteArray read(const QString& path);

// Whether anything occupies `path`, a dangling link included: the test's own look, since the
// program's services may not be called on the main thread.
bool exists(const QString& path);

// Runs `work` on a thread of its own and returns what it returned, as a job would: how a test
// calls one of the services that are never called on the main thread (OffMainThread).
template <typename Work>
auto onWorker(Work work)
{
    return std::async(std::launch::async, std::move(work)).get();
}

} // namespace TestFiles
