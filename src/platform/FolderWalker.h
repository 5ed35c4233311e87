#pragma once

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <functional>

// Visits every entry below a set of folders with several threads at the speed of reading
// directories: names and types come from readdir, and an entry is stat'ed only when the file
// system does not give its type. Linked folders are not followed, folders whose names begin
// with "." are visited but entered only when asked, and the pseudo file systems (by their type,
// see FileSystem::isPseudoFileSystem) and the runtime trees /dev and /run (apart from the
// removable media under /run/media) are never entered from above: a scope that lies inside one
// is walked like any other.
// A scope on a volume with a read stuck (see VolumeAdmission) is not walked.
namespace FolderWalker {

struct Entry {
    const QByteArray& folder; // the containing folder's path, as bytes
    const char* name;
    size_t nameLength;
    bool isFolder;            // a real folder, not a link to one
    bool isRegularFile;
    int folderFd;             // open on `folder`, for *at() calls on the entry
    int scopeIndex;           // which of the scopes the entry lies under
};

// Called on the walking threads, several at once: it must be thread-safe. Returning false
// ends the whole walk.
using Visitor = std::function<bool(const Entry& entry)>;

// Searches leave hidden folders alone (caches and settings would drown the results); counting
// what a folder holds must go into them.
enum class HiddenFolders { visitOnly, enter };

// Walks `scopes` (canonical folder paths; a scope may itself be a link) and returns when
// every entry has been visited, the visitor asked to stop, or `stop` became true. The
// calling thread takes part; helpers run on Queues::longReads(), never more than half of the
// machine's cores with the caller.
void walk(const QStringList& scopes, const Visitor& visit, const std::atomic<bool>& stop,
          HiddenFolders hidden = HiddenFolders::visitOnly);

} // namespace FolderWalker
