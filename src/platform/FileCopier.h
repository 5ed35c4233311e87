#pragma once

#include "SmallFileCopies.h"

#include <QString>

#include <sys/stat.h>

#include <functional>
#include <memory>

// Copies one item to a new path: a file with its data (holes kept as holes), mode, times and
// extended attributes (which carry POSIX ACLs), a symbolic link as a link, a FIFO as a new
// FIFO, or a folder with its whole tree. Links inside a tree are never followed. Every item is
// created exclusively, so nothing that already stands at a target is ever written through or
// replaced. A file gets its name only once its content is complete, so not even a crash leaves
// a partial file under a final name. A copy that fails or is stopped removes what it created
// and leaves the source untouched. A socket or device node inside a folder cannot be copied:
// it is left out and reported, and the rest of the folder is copied.
//
// The small files inside a folder are copied on a few threads of the copier's own while it
// walks on; one copier still serves one thread, and its callbacks run on that thread.
// Blocks: never on the main thread (OffMainThread checks it).
class FileCopier {
public:
    // Bytes of the file being copied written so far; called after every chunk.
    std::function<void(qint64 copiedOfFile)> onProgress;
    // A file's data is complete; `bytes` is its size as copied.
    std::function<void(qint64 bytes)> onFileDone;
    // Asked before every chunk and every entry: true stops the copy.
    std::function<bool()> isCancelled;
    // An entry named `name` inside a folder was left out for the reason `error`.
    std::function<void(const QString& name, int error)> onSkipped;

    // Copies `source` to `target`, which must not exist yet. 0 on success, else an errno
    // value (ECANCELED when stopped) whose text the window words when it shows it.
    [[nodiscard]] int copy(const QString& source, const QString& target);

    // Bytes of the files copied by the last copy, holes included.
    qint64 copiedBytes() const { return m_copiedBytes; }

private:
    // `type` is the entry's type as its folder's listing gives it (DT_UNKNOWN when not known).
    // `files` is the batch of the folder being walked, whose small files go to the pool; none
    // for the top item.
    [[nodiscard]] int copyEntry(int sourceFolder, const char* sourceName, int targetFolder, const char* targetName, unsigned char type,
                                SmallFileCopies::Batch* files = nullptr);
    [[nodiscard]] int copyFile(int source, const struct stat& info, int targetFolder, const char* targetName);
    [[nodiscard]] int copyFolder(int source, const struct stat& info, int targetFolder, const char* targetName);
    [[nodiscard]] int copyLink(int sourceFolder, const char* sourceName, const struct stat& info, int targetFolder, const char* targetName);
    [[nodiscard]] int copyFifo(const struct stat& info, int targetFolder, const char* targetName);
    // An entry the pool handed back, copied here the long way.
    [[nodiscard]] int copyHandedBack(int sourceFolder, SmallFileCopies::HandedBack& entry, int targetFolder);
    void fileDone(qint64 bytes);
    SmallFileCopies& smallFiles();
    void noteCreated(int targetFolder);
    bool isTop(int targetFolder) const { return targetFolder == m_topFolder; }
    bool stopped() const { return isCancelled && isCancelled(); }

    qint64 m_copiedBytes = 0;
    // The folder the top target goes into, and whether this copy has created that target.
    int m_topFolder = -1;
    bool m_createdTarget = false;
    // Made at the first small file of a folder; its threads end with the copy.
    std::unique_ptr<SmallFileCopies> m_smallFiles;
};
