#include "FolderWalker.h"

#include "DirectoryStream.h"
#include "FileSystem.h"
#include "Paths.h"
#include "Queues.h"
#include "VolumeAdmission.h"

#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Folder {
    QByteArray path;
    int scopeIndex = 0;
    bool isScope = false;
    // Below a scope the user chose inside a pseudo file system or a runtime tree (a network
    // share under /run/user, say): everything there is what was asked for.
    bool insidePseudo = false;
    // The device of the folder holding this one; a folder on the same device is on the same
    // file system, so only a crossing needs its type read.
    dev_t parentDevice = 0;
};

// Shared by the caller and its helpers. Helpers may start after the walk has ended (the pool
// was busy); they then find `ended` set and leave without touching the visitor.
struct Walk {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Folder> pending;
    int busy = 0;
    bool ended = false;
    const FolderWalker::Visitor* visit = nullptr;
    const std::atomic<bool>* stop = nullptr;
    FolderWalker::HiddenFolders hidden = FolderWalker::HiddenFolders::visitOnly;
    // Set when the visitor has seen enough; kept apart from `stop`, which belongs to the caller.
    std::atomic<bool> halted = false;

    bool over() const { return halted.load(std::memory_order_relaxed) || stop->load(std::memory_order_relaxed); }
};

bool startsWithFolder(const QByteArray& path, const char* folder)
{
    const qsizetype length = qstrlen(folder);
    return path.startsWith(folder) && (path.size() == length || path.at(length) == '/');
}

// The system's runtime trees: device nodes, sockets and the mounts of desktop services, which
// a file system's type cannot tell from a tmpfs holding the user's files. Removable media are
// mounted under /run/media and stay visible.
bool isRuntimeTree(const QByteArray& path)
{
    return startsWithFolder(path, "/dev") || (startsWithFolder(path, "/run") && !startsWithFolder(path, "/run/media"));
}

QByteArray childPath(const QByteArray& folder, const char* name, size_t length)
{
    QByteArray path;
    path.reserve(folder.size() + 1 + static_cast<qsizetype>(length));
    path.append(folder);
    if (!folder.endsWith('/'))
        path.append('/');
    path.append(name, static_cast<qsizetype>(length));
    return path;
}

// Reads one folder, visiting its entries and collecting the folders to enter.
void readFolder(Walk& walk, const Folder& folder, std::vector<Folder>& found)
{
    // The scope itself may be a link (a Documents folder kept elsewhere); anything below it
    // is opened without following links, so a swapped-in link is not entered either.
    DirectoryStream listing(folder.path.constData(), folder.isScope ? 0 : O_NOFOLLOW);
    const int fd = listing.fd();
    struct stat own {};
    if (!listing.isOpen() || ::fstat(fd, &own) != 0)
        return;
    // Kernel views are recognised where the walk enters them, by their type: a bind mount of
    // /proc anywhere is left alone as well as /proc itself. A scope on one was asked for.
    const bool crossed = folder.isScope || own.st_dev != folder.parentDevice;
    const bool pseudo = crossed && FileSystem::isPseudoFileSystem(fd);
    if (pseudo && !folder.insidePseudo && !folder.isScope)
        return;
    const bool insidePseudo = folder.insidePseudo || pseudo;
    while (const dirent* entry = listing.next()) {
        if (walk.over())
            break;
        const char* name = entry->d_name;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
        }
        const size_t length = qstrlen(name);
        const FolderWalker::Entry visited{folder.path, name, length, type == DT_DIR, type == DT_REG, fd,
                                          folder.scopeIndex};
        if (!(*walk.visit)(visited)) {
            walk.halted.store(true);
            break;
        }
        if (type == DT_DIR && (name[0] != '.' || walk.hidden == FolderWalker::HiddenFolders::enter)) {
            QByteArray path = childPath(folder.path, name, length);
            if (insidePseudo || !isRuntimeTree(path))
                found.push_back({std::move(path), folder.scopeIndex, false, insidePseudo, own.st_dev});
        }
    }
}

void work(const std::shared_ptr<Walk>& walk)
{
    std::vector<Folder> found;
    std::unique_lock lock(walk->mutex);
    for (;;) {
        if (walk->ended)
            return;
        if (walk->over() || (walk->pending.empty() && walk->busy == 0)) {
            walk->ended = walk->busy == 0;
            walk->pending.clear();
            walk->changed.notify_all();
            if (walk->ended)
                return;
        }
        if (walk->pending.empty()) {
            walk->changed.wait(lock);
            continue;
        }
        const Folder folder = std::move(walk->pending.back());
        walk->pending.pop_back();
        ++walk->busy;
        lock.unlock();
        found.clear();
        readFolder(*walk, folder, found);
        lock.lock();
        --walk->busy;
        for (Folder& child : found)
            walk->pending.push_back(std::move(child));
        walk->changed.notify_all();
    }
}

} // namespace

namespace FolderWalker {

void walk(const QStringList& scopes, const Visitor& visit, const std::atomic<bool>& stop, HiddenFolders hidden)
{
    auto shared = std::make_shared<Walk>();
    shared->visit = &visit;
    shared->stop = &stop;
    shared->hidden = hidden;
    for (int i = 0; i < scopes.size(); ++i) {
        QByteArray path = Paths::encoded(scopes.at(i));
        // A scope on a volume with a read stuck would only park one more thread on it.
        if (path.isEmpty() || !VolumeAdmission::isAnswering(scopes.at(i)))
            continue;
        const bool runtime = isRuntimeTree(path);
        shared->pending.push_back({std::move(path), i, true, runtime});
    }
    // Half of the cores at most, the caller included: copies, listings and other walks run
    // meanwhile and must not wait for a search of a large tree to end.
    const int helpers = qMax(1, QThread::idealThreadCount() / 2) - 1;
    for (int i = 0; i < helpers; ++i)
        Queues::longReads().start([shared] { work(shared); });
    work(shared);
    // Every helper still inside a folder holds `busy`; the walk ends only when none does, so
    // the visitor is never called after this returns.
}

} // namespace FolderWalker
