/*
 * Lists a folder through a DirectoryStream on its descriptor, marks names hidden by a leading dot
 * or the folder's .hidden names, and reads entry values with fstatat on that descriptor. The
 * constructor reads the hidden names, the folder's volume and its mount points once. values()
 * sends mount points, and resolve() sends links whose text leads to another volume, through
 * PathProbe with the kDetailsMs limit. Each entry read and each fstatat tells the admission, when
 * one is given, that the volume answered. A test hook held under a global mutex runs when a
 * listing reaches its end.
 */
#include "FolderListing.h"

#include "ItemAttributes.h"
#include "PathProbe.h"
#include "Paths.h"
#include "VolumeAdmission.h"

#include <QMutex>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
FolderListing::Values valuesOf(const struct stat& info)
{
    FolderListing::Values values;
    values.isDirectory = S_ISDIR(info.st_mode);
    values.isSymbolicLink = S_ISLNK(info.st_mode);
    values.size = info.st_size;
    // UTC: local-time conversion per entry costs as much as the system call, and views
    // convert only what they draw.
    values.modified = QDateTime::fromMSecsSinceEpoch(
        qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000, Qt::UTC);
    return values;
}

QMutex g_seamMutex;
std::optional<std::function<void(const QString&)>> g_listedHook;

void runListedHook(const QString& folder)
{
    // The hook is copied under the lock and called after it is released, so a long hook never
    // holds the mutex that setListedHookForTesting needs.
    std::optional<std::function<void(const QString&)>> hook;
    {
        QMutexLocker lock(&g_seamMutex);
        hook = g_listedHook;
    }
    if (hook)
        VolumeAdmission::asideOnThisThread([&] { (*hook)(folder); });
}

} // namespace

std::optional<FolderListing::Values> FolderListing::valuesAt(const QString& path)
{
    struct stat info;
    if (lstat(Paths::encoded(path).constData(), &info) != 0)
        return std::nullopt;
    return valuesOf(info);
}

FolderListing::FolderListing(const QString& folder, const VolumeAdmission* admission)
    : m_folder(folder), m_admission(admission), m_stream(Paths::encoded(folder).constData(), 0)
{
    // A folder that cannot be opened leaves hidden names, volume and mount points empty; nextName
    // then gives null and error() tells why.
    if (!m_stream.isOpen())
        return;
    m_hiddenNames = ItemAttributes::hiddenNames(m_stream.fd());
    m_volume = VolumeAdmission::volumeOf(folder);
    // Stored encoded so that values(const char*) can look up a raw entry name without decoding it.
    for (const QString& name : VolumeAdmission::mountPointsIn(folder))
        m_mountPoints.insert(Paths::encoded(name));
}

const char* FolderListing::nextName()
{
    if (!m_stream.isOpen())
        return nullptr;
    const dirent* raw = m_stream.next();
    if (!raw) {
        // Runs whenever the stream gives no more entries, before the caller sees the end.
        runListedHook(m_folder);
        return nullptr;
    }
    if (m_admission)
        m_admission->answered();
    return raw->d_name;
}

bool FolderListing::isHidden(const char* name) const
{
    // The set lookup is skipped when the folder has no hidden names, the usual case.
    return name[0] == '.'
        || (!m_hiddenNames.isEmpty() && m_hiddenNames.contains(QByteArray::fromRawData(name, qstrlen(name))));
}

bool FolderListing::next(Entry& entry)
{
    const char* name = nextName();
    if (!name)
        return false;
    entry.name = Paths::decoded(QByteArray::fromRawData(name, qstrlen(name)));
    entry.hidden = isHidden(name);
    return true;
}

bool FolderListing::readSome(Names& names, size_t most, const std::atomic<bool>& stop)
{
    // Only the offsets and flags are reserved; the name bytes grow as they are appended.
    names.starts.reserve(names.size() + most);
    names.hidden.reserve(names.size() + most);
    for (size_t read = 0; read < most; ++read) {
        // Checked before each entry; the entries read before a stop stay in `names`.
        if (stop.load(std::memory_order_relaxed))
            return false;
        const char* name = nextName();
        if (!name)
            return false;
        // Each offset is taken before the name and its NUL are appended: reading "a" then "bc"
        // gives bytes "a\0bc\0" and starts 0 and 2, so at(1) is a terminated "bc".
        names.starts.push_back(names.bytes.size());
        names.hidden.push_back(isHidden(name));
        names.bytes.append(name, qsizetype(qstrlen(name) + 1));
    }
    return true;
}

FolderListing::Names FolderListing::entriesNamed(const QStringList& names) const
{
    Names entries;
    for (const QString& name : names) {
        const QByteArray bytes = Paths::encoded(name);
        entries.starts.push_back(entries.bytes.size());
        entries.hidden.push_back(isHidden(bytes.constData()));
        entries.bytes.append(bytes);
        entries.bytes.append('\0');
    }
    return entries;
}

std::optional<FolderListing::Values> FolderListing::values(const QString& name) const
{
    return values(Paths::encoded(name).constData());
}

std::optional<FolderListing::Values> FolderListing::values(const char* name) const
{
    // Mount points are tested first so that an fstatat on this thread never waits on another
    // volume.
    if (!m_mountPoints.isEmpty() && m_mountPoints.contains(QByteArray::fromRawData(name, qstrlen(name))))
        return mountPointValues(name);
    struct stat info;
    const int result = fstatat(m_stream.fd(), name, &info, AT_SYMLINK_NOFOLLOW);
    // A failed fstatat still counts as the volume answering.
    if (m_admission)
        m_admission->answered();
    if (result != 0)
        return std::nullopt;
    return valuesOf(info);
}

std::optional<FolderListing::Values> FolderListing::mountPointValues(const char* name) const
{
    const QString decodedName = Paths::decoded(QByteArray(name));
    const QString path = Paths::child(m_folder, decodedName);
    const QByteArray bytes = Paths::encoded(path);
    // The outer optional is empty when the probe got no answer in kDetailsMs; the inner one is
    // empty when lstat failed.
    const std::optional<std::optional<Values>> read = PathProbe::answer<std::optional<Values>>(
        path,
        [bytes]() -> std::optional<Values> {
            struct stat info;
            if (lstat(bytes.constData(), &info) != 0)
                return std::nullopt;
            return valuesOf(info);
        },
        kDetailsMs);
    if (read)
        return *read;
    {
        // Locked because values() may run on several threads at once.
        const QMutexLocker lock(&m_unansweredMutex);
        m_unanswered.append(decodedName);
    }
    // An unanswered mount point counts as a folder of size 0 with an invalid modification time.
    Values unknown;
    unknown.isDirectory = true;
    return unknown;
}

std::optional<FolderListing::Target> FolderListing::resolve(const QString& name) const
{
    const QString path = Paths::child(m_folder, name);
    const auto follow = [path]() -> std::optional<Target> {
        struct stat info;
        if (stat(Paths::encoded(path).constData(), &info) != 0)
            return std::nullopt;
        const std::optional<QString> resolved = Paths::resolved(path);
        if (!resolved)
            return std::nullopt;
        Target target{Paths::fileName(*resolved), valuesOf(info)};
        // Resolving to "/" leaves no file name, so the root is named "/" itself.
        if (target.name.isEmpty())
            target.name = QStringLiteral("/");
        return target;
    };
    // The link's own text tells, without leaving this volume, where the target lies; a target
    // reached through further links elsewhere counts as on the first target's volume.
    char text[PATH_MAX];
    // readlinkat gives no terminating zero, so only `length` bytes are used; zero or less means
    // the entry is not a link or cannot be read, and the target is stat-ed directly.
    const ssize_t length = readlinkat(m_stream.fd(), Paths::encoded(name).constData(), text, sizeof text);
    if (length <= 0)
        return follow();
    const QString written = Paths::decoded(QByteArray(text, length));
    // Relative link text is taken from the folder: "../x" in /home/a becomes the canonical form of
    // /home/a/../x.
    const QString target = Paths::canonical(written.startsWith(QLatin1Char('/')) ? written : Paths::child(m_folder, written));
    if (target.isEmpty() || VolumeAdmission::volumeOf(target) == m_volume)
        return follow();
    // A target whose volume gives no answer in time counts the same as one that cannot be read.
    return PathProbe::answer<std::optional<Target>>(target, follow, kDetailsMs).value_or(std::nullopt);
}

QStringList FolderListing::unanswered() const
{
    const QMutexLocker lock(&m_unansweredMutex);
    return m_unanswered;
}

void FolderListing::setListedHookForTesting(std::optional<std::function<void(const QString& folder)>> hook)
{
    QMutexLocker lock(&g_seamMutex);
    g_listedHook = std::move(hook);
}
