#include "StagingFolder.h"

#include "DirectoryStream.h"
#include "FileDescriptor.h"
#include "FileSystem.h"
#include "Paths.h"

#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often a new name is tried when the one made was taken or taken away meanwhile.
constexpr int kNameAttempts = 16;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Whether the entry `name` of `parent` is still the folder open at `folder`: not removed nor
// replaced since it was opened.
bool isStillNamed(int parent, const char* name, int folder)
{
    struct stat opened {};
    struct stat named {};
    return fstat(folder, &opened) == 0 && opened.st_nlink > 0 && fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) == 0
        && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Whether `name` is `prefix` followed by a UUID, as this class names its folders.
bool isStagingName(const QByteArray& name, const QByteArray& prefix)
{
    constexpr qsizetype kUuidLength = 36;
    return name.size() == prefix.size() + kUuidLength && name.startsWith(prefix)
        && !QUuid::fromString(QLatin1String(name.mid(prefix.size()))).isNull();
}

} // namespace

StagingFolder::StagingFolder(const QString& parent, const QString& prefix)
{
    // The parent may be reached through a link, as a window's folder may.
    const FileDescriptor parentFolder(open(Paths::encoded(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFolder.valid()) {
        m_error = errno;
        return;
    }
    m_error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && (m_error == EEXIST || m_error == ENOENT); ++attempt) {
        const QString name = prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QByteArray bytes = Paths::encoded(name);
        if (mkdirat(parentFolder.get(), bytes.constData(), 0777) != 0) {
            m_error = errno;
            continue;
        }
        FileDescriptor folder(openat(parentFolder.get(), bytes.constData(), kFolderFlags));
        if (!folder.valid()) {
            m_error = errno;
            continue;
        }
        // Between the folder's making and its lock, another job's removeAbandoned may take it
        // for dead and remove it; it is then made again under a new name. A file system without
        // locks refuses every lock, so nobody can take the folder for dead there either.
        while (flock(folder.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        if (!isStillNamed(parentFolder.get(), bytes.constData(), folder.get())) {
            m_error = ENOENT;
            continue;
        }
        m_path = Paths::child(parent, name);
        m_lock = folder.release();
        m_error = 0;
    }
}

StagingFolder::~StagingFolder()
{
    if (m_lock >= 0)
        close(m_lock);
}

void StagingFolder::removeAbandoned(const QString& parent, const QString& prefix, const std::atomic<bool>* cancelled)
{
    DirectoryStream listing(Paths::encoded(parent).constData(), 0);
    if (!listing.isOpen())
        return;
    const QByteArray prefixBytes = Paths::encoded(prefix);
    while (const dirent* entry = listing.next()) {
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return;
        const QByteArray name(entry->d_name);
        if (!isStagingName(name, prefixBytes))
            continue;
        // O_NOFOLLOW: a link named like a staging folder is nobody's staging folder.
        const FileDescriptor folder(openat(listing.fd(), name.constData(), kFolderFlags));
        struct stat info {};
        if (!folder.valid() || fstat(folder.get(), &info) != 0 || info.st_uid != geteuid())
            continue;
        if (flock(folder.get(), LOCK_EX | LOCK_NB) != 0 || !isStillNamed(listing.fd(), name.constData(), folder.get()))
            continue;
        // Removed while locked: a second removal beside this one finds the lock taken.
        FileSystem::tidyCreatedTree(Paths::child(parent, Paths::decoded(name)), cancelled);
    }
}
