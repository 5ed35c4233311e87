#include "ItemAttributes.h"

#include "FileDescriptor.h"
#include "OffMainThread.h"
#include "Paths.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The ".hidden" file names one entry per line; only its start is read for the hidden set, since
// a larger one is not a list of names.
constexpr qint64 kHiddenFileLimit = 1 << 20;
constexpr mode_t kNewFileMode = 0644;
// A rewrite holds the folder's lock for a read, a small write and its flush to the disk; one
// held far longer belongs to a writer stuck on its volume, which this one will not wait out.
constexpr std::chrono::seconds kLockWait{5};
constexpr std::chrono::milliseconds kLockRetry{10};

// Two windows applying at once must not each rewrite a folder's list from the same old copy:
// the second would drop the first one's names. The folder's own lock orders them where its
// file system has such locks, this one within the process where it has none. One per folder, so
// that a rewrite waiting on a volume that stopped answering holds no other folder's.
class FolderRewriteLock {
public:
    // Waits for the folder open on `folderFd` until `giveUp`; error() is EWOULDBLOCK when
    // another rewrite of it in this process holds it longer.
    FolderRewriteLock(int folderFd, std::chrono::steady_clock::time_point giveUp)
    {
        struct stat folder {};
        if (::fstat(folderFd, &folder) != 0) {
            m_error = errno;
            return;
        }
        const Key key{folder.st_dev, folder.st_ino};
        {
            const std::lock_guard lock(registryLock());
            std::weak_ptr<std::timed_mutex>& entry = registry()[key];
            m_mutex = entry.lock();
            if (!m_mutex) {
                m_mutex = std::shared_ptr<std::timed_mutex>(new std::timed_mutex, [key](std::timed_mutex* unused) {
                    const std::lock_guard lock(registryLock());
                    // A newer lock of the same folder may have taken the place already.
                    const auto found = registry().find(key);
                    if (found != registry().end() && found->second.expired())
                        registry().erase(found);
                    delete unused;
                });
                entry = m_mutex;
            }
        }
        if (!m_mutex->try_lock_until(giveUp))
            m_error = EWOULDBLOCK;
    }
    ~FolderRewriteLock()
    {
        if (m_mutex && m_error == 0)
            m_mutex->unlock();
    }
    FolderRewriteLock(const FolderRewriteLock&) = delete;
    FolderRewriteLock& operator=(const FolderRewriteLock&) = delete;

    int error() const { return m_error; }

private:
    using Key = std::pair<dev_t, ino_t>;
    // Only the folders being rewritten now.
    static std::map<Key, std::weak_ptr<std::timed_mutex>>& registry()
    {
        static auto* folders = new std::map<Key, std::weak_ptr<std::timed_mutex>>;
        return *folders;
    }
    static std::mutex& registryLock()
    {
        static auto* lock = new std::mutex;
        return *lock;
    }

    std::shared_ptr<std::timed_mutex> m_mutex;
    int m_error = 0;
};

// Locks the folder open on `folderFd` against every other rewrite of its list, in this process
// (each rewrite opens the folder anew) and in any other Pelmora: the list itself cannot carry
// the lock, since each rewrite renames a new file over it. Released when the descriptor
// closes. 0, or kHiddenListBusy when another holds it past `giveUp`; a file system that has no such
// locks leaves the rewrite to the lock within this process.
int lockFolder(int folderFd, std::chrono::steady_clock::time_point giveUp)
{
    for (;;) {
        if (::flock(folderFd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return 0;
        if (std::chrono::steady_clock::now() >= giveUp)
            return ItemAttributes::kHiddenListBusy;
        std::this_thread::sleep_for(kLockRetry);
    }
}

// Gives the new list open on `fd` the owner and group of the old one, `old`: root hiding an
// item in another user's folder must not take the user's list from them. A writer that may not
// give files away keeps what it may: the group, when it is one of its own. 0 or the errno value.
int keepOwner(int fd, const struct stat& old)
{
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return errno;
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid)
        return 0;
    if (::fchown(fd, old.st_uid, old.st_gid) == 0)
        return 0;
    if (errno != EPERM || ::geteuid() == 0)
        return errno;
    if (made.st_gid != old.st_gid && ::fchown(fd, uid_t(-1), old.st_gid) != 0 && errno != EPERM)
        return errno;
    return 0;
}

// Up to `limit` bytes from the start of the file open on `fd`; none on a read error.
std::optional<QByteArray> readAll(int fd, qint64 limit)
{
    QByteArray bytes;
    char buffer[64 * 1024];
    while (bytes.size() < limit) {
        const ssize_t got = ::read(fd, buffer, size_t(qMin<qint64>(sizeof buffer, limit - bytes.size())));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    return bytes;
}

// The lines of the ".hidden" file open on `fd`, which must be a regular file.
QList<QByteArray> readLines(int fd)
{
    QList<QByteArray> lines = readAll(fd, kHiddenFileLimit).value_or(QByteArray()).split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// Opens a folder's ".hidden" for reading without following a link and without waiting on a
// FIFO; -1 with errno set when it cannot be used as a list of names.
int openHiddenFile(int folderFd)
{
    const int fd = ::openat(folderFd, ItemAttributes::kHiddenListName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// `content` with every line in `shown` taken out, and every name of `hidden` not yet listed
// where readers look added at the end, one to a line; the bytes of every other line stay as
// they were, blank lines and a last line without its line feed included. None when nothing
// changes.
std::optional<QByteArray> edited(const QByteArray& content, const QSet<QByteArray>& hidden,
                                 const QSet<QByteArray>& shown, const QList<QByteArray>& hiddenInOrder)
{
    QByteArray result;
    QSet<QByteArray> listed;
    bool removed = false;
    qsizetype keptFrom = 0;
    for (qsizetype lineStart = 0; lineStart < content.size();) {
        qsizetype lineEnd = content.indexOf('\n', lineStart);
        const qsizetype next = lineEnd < 0 ? content.size() : lineEnd + 1;
        if (lineEnd < 0)
            lineEnd = content.size();
        const QByteArray line = QByteArray::fromRawData(content.constData() + lineStart, lineEnd - lineStart);
        if (shown.contains(line)) {
            // Copied in runs: only the lines taken out break one.
            result.append(content.constData() + keptFrom, lineStart - keptFrom);
            keptFrom = next;
            removed = true;
        } else if (lineEnd <= kHiddenFileLimit && hidden.contains(line)) {
            listed.insert(line);
        }
        lineStart = next;
    }
    result.append(content.constData() + keptFrom, content.size() - keptFrom);
    bool added = false;
    for (const QByteArray& name : hiddenInOrder) {
        if (listed.contains(name))
            continue;
        if (!result.isEmpty() && !result.endsWith('\n'))
            result.append('\n');
        result.append(name).append('\n');
        listed.insert(name);
        added = true;
    }
    if (!removed && !added)
        return std::nullopt;
    return result;
}

// Writes `content` to `fd`; 0 or the errno value.
int writeAll(int fd, const QByteArray& content)
{
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t step = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return step < 0 ? errno : EIO;
        written += step;
    }
    return 0;
}

// Writes the new list beside the old one, on the disk, and renames it into place: a reader
// never sees half a list, a crash leaves the old one whole, and the rename replaces a link
// swapped in meanwhile rather than writing through it. The new list takes the old one's mode,
// owner and group (`old`, none when there was no list).
int replaceHiddenFile(int folderFd, const QByteArray& content, const std::optional<struct stat>& old)
{
    const mode_t mode = old ? (old->st_mode & 07777) : kNewFileMode;
    const QByteArray temporary = QByteArray(ItemAttributes::kHiddenListName) + ".pelmora-"
                                 + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    const FileDescriptor fd(::openat(folderFd, temporary.constData(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!fd.valid())
        return errno;
    int error = writeAll(fd.get(), content);
    // The owner first: giving a file away clears its set-id bits, which the mode then restores.
    if (error == 0 && old)
        error = keepOwner(fd.get(), *old);
    if (error == 0 && (::fchmod(fd.get(), mode) != 0 || ::fdatasync(fd.get()) != 0
                       || ::renameat(folderFd, temporary.constData(), folderFd, ItemAttributes::kHiddenListName) != 0))
        error = errno;
    if (error != 0)
        ::unlinkat(folderFd, temporary.constData(), 0);
    return error;
}

// Lists or unlists the names of `items` (entries of the folder at `folder`) in its ".hidden":
// one read, at most one rewrite. Fills `errors` at the items' indexes.
void setHiddenIn(const QString& folder, const QList<std::pair<qsizetype, QByteArray>>& items, bool hidden,
                 QList<int>& errors)
{
    const auto failAll = [&](int error) {
        for (const auto& item : items) {
            if (errors[item.first] == 0)
                errors[item.first] = error;
        }
    };
    for (const auto& [index, name] : items) {
        if (name.isEmpty() || name.contains('\n'))
            errors[index] = EINVAL;
    }
    const FileDescriptor folderFd(::open(Paths::encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.valid())
        return failAll(errno);
    QSet<QByteArray> names;
    QList<QByteArray> inOrder;
    for (const auto& [index, name] : items) {
        struct stat item {};
        if (errors[index] != 0)
            continue;
        if (::fstatat(folderFd.get(), name.constData(), &item, AT_SYMLINK_NOFOLLOW) != 0)
            errors[index] = errno;
        else if (!names.contains(name)) {
            names.insert(name);
            inOrder.append(name);
        }
    }
    if (names.isEmpty())
        return;

    // Locked before the list is read: the copy read is then the newest until the rename.
    const auto giveUp = std::chrono::steady_clock::now() + kLockWait;
    const FolderRewriteLock rewriting(folderFd.get(), giveUp);
    if (rewriting.error() != 0)
        return failAll(rewriting.error());
    if (const int error = lockFolder(folderFd.get(), giveUp))
        return failAll(error);
    QByteArray content;
    std::optional<struct stat> old;
    const FileDescriptor existing(openHiddenFile(folderFd.get()));
    if (existing.valid()) {
        struct stat info {};
        if (::fstat(existing.get(), &info) != 0)
            return failAll(errno);
        if (info.st_size > ItemAttributes::kHiddenRewriteLimit)
            return failAll(EFBIG);
        old = info;
        // One byte past the limit tells a file that grew since the look above.
        const std::optional<QByteArray> read = readAll(existing.get(), ItemAttributes::kHiddenRewriteLimit + 1);
        if (!read)
            return failAll(errno);
        if (read->size() > ItemAttributes::kHiddenRewriteLimit)
            return failAll(EFBIG);
        content = *read;
    } else if (errno != ENOENT) {
        return failAll(errno);
    }

    const std::optional<QByteArray> changed = hidden ? edited(content, names, {}, inOrder) : edited(content, {}, names, {});
    if (!changed)
        return;
    // A name past the part of the list that is read for the hidden set would hide nothing.
    if (hidden && changed->size() > kHiddenFileLimit)
        return failAll(EFBIG);
    if (const int error = replaceHiddenFile(folderFd.get(), *changed, old))
        failAll(error);
}

constexpr mode_t kWriteBits = 0222;
// Where a lock keeps the write bits it took away, in octal.
const char kLockedWriteBits[] = "user.pelmora.locked-write-bits";

// No link is followed: a link is never locked.
bool rememberWriteBits(const QByteArray& path, mode_t bits)
{
    const QByteArray value = QByteArray::number(uint(bits), 8);
    return ::lsetxattr(path.constData(), kLockedWriteBits, value.constData(), size_t(value.size()), 0) == 0;
}

// The write bits a lock of the item took away; none when it remembered nothing that makes sense.
std::optional<mode_t> rememberedWriteBits(const QByteArray& path)
{
    char value[16];
    const ssize_t size = ::lgetxattr(path.constData(), kLockedWriteBits, value, sizeof value);
    if (size <= 0)
        return std::nullopt;
    bool valid = false;
    const uint bits = QByteArray(value, size).toUInt(&valid, 8);
    if (!valid || bits == 0 || (bits & ~uint(kWriteBits)) != 0)
        return std::nullopt;
    return mode_t(bits);
}

// The process's umask, read without changing it: umask() itself would change it for a moment
// under the other threads' feet.
mode_t currentUmask()
{
    constexpr mode_t kUsual = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return kUsual;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Umask:")) {
            bool valid = false;
            const uint mask = line.mid(6).trimmed().toUInt(&valid, 8);
            return valid ? mode_t(mask & 0777) : kUsual;
        }
    }
    return kUsual;
}

} // namespace

namespace ItemAttributes {

QSet<QByteArray> hiddenNames(int folderFd)
{
    const FileDescriptor fd(openHiddenFile(folderFd));
    if (!fd.valid())
        return {};
    const QList<QByteArray> lines = readLines(fd.get());
    return QSet<QByteArray>(lines.cbegin(), lines.cend());
}

bool areAllHidden(const QStringList& paths)
{
    OffMainThread::check("ItemAttributes::areAllHidden");
    if (paths.isEmpty())
        return false;
    QHash<QString, QSet<QByteArray>> listedByFolder;
    for (const QString& path : paths) {
        const QString name = Paths::fileName(path);
        if (name.startsWith(QLatin1Char('.')))
            continue;
        if (name.isEmpty())
            return false;
        const QString folder = Paths::parent(path);
        auto listed = listedByFolder.find(folder);
        if (listed == listedByFolder.end()) {
            const FileDescriptor folderFd(::open(Paths::encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            listed = listedByFolder.insert(folder, folderFd.valid() ? hiddenNames(folderFd.get()) : QSet<QByteArray>());
        }
        if (!listed->contains(Paths::encoded(name)))
            return false;
    }
    return true;
}

bool isLocked(const QString& path)
{
    OffMainThread::check("ItemAttributes::isLocked");
    struct stat info {};
    return ::lstat(Paths::encoded(path).constData(), &info) == 0 && isLocked(info.st_mode);
}

bool isLocked(mode_t mode)
{
    return !S_ISLNK(mode) && (mode & kWriteBits) == 0;
}

QList<int> setHidden(const QStringList& paths, bool hidden)
{
    OffMainThread::check("ItemAttributes::setHidden");
    QList<int> errors(paths.size(), 0);
    // By folder, in the order the folders first come.
    QHash<QString, QList<std::pair<qsizetype, QByteArray>>> byFolder;
    QStringList folders;
    for (qsizetype index = 0; index < paths.size(); ++index) {
        const QString folder = Paths::parent(paths[index]);
        auto found = byFolder.find(folder);
        if (found == byFolder.end()) {
            found = byFolder.insert(folder, {});
            folders.append(folder);
        }
        found->append({index, Paths::encoded(Paths::fileName(paths[index]))});
    }
    for (const QString& folder : folders)
        setHiddenIn(folder, *byFolder.constFind(folder), hidden, errors);
    return errors;
}

int setLocked(const QString& path, bool locked)
{
    OffMainThread::check("ItemAttributes::setLocked");
    const QByteArray bytes = Paths::encoded(path);
    struct stat info {};
    if (::lstat(bytes.constData(), &info) != 0)
        return errno;
    if (S_ISLNK(info.st_mode))
        return ENOTSUP;
    const mode_t mode = (info.st_mode & 07777);
    const mode_t writeBits = mode & kWriteBits;
    if (locked) {
        // Remembered while the item can still be written: the attribute needs write access. An
        // item already without write bits keeps what an earlier lock remembered.
        const bool remembered = writeBits != 0 && rememberWriteBits(bytes, writeBits);
        // Not following a link also when one was swapped in since the look above.
        if (::fchmodat(AT_FDCWD, bytes.constData(), mode & ~kWriteBits, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (remembered)
                ::lremovexattr(bytes.constData(), kLockedWriteBits);
            return error;
        }
        return 0;
    }
    const std::optional<mode_t> remembered = rememberedWriteBits(bytes);
    const mode_t given = remembered.value_or((kWriteBits & ~currentUmask()) | S_IWUSR);
    if (::fchmodat(AT_FDCWD, bytes.constData(), mode | given, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    // Taken away once given back, now that the item can be written again: a later lock by other
    // means must not give back what this one took.
    if (remembered)
        ::lremovexattr(bytes.constData(), kLockedWriteBits);
    return 0;
}

int lockRefusal(const QString& path)
{
    OffMainThread::check("ItemAttributes::lockRefusal");
    return isLocked(path) ? EPERM : 0;
}

} // namespace ItemAttributes
