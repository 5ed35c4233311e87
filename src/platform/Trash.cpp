#include "Trash.h"

#include "FileSystem.h"
#include "OffMainThread.h"
#include "Paths.h"
#include "Text.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QList>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Trash {

namespace {

const QString kInfoSuffix = QStringLiteral(".trashinfo");
// An item's name inside the trash also names its info file, which adds ".trashinfo" and must
// still fit the file system's limit on a name.
constexpr qsizetype kLongestName = NAME_MAX - 10;
// A shortened name keeps an extension up to this long, so the trashed item keeps its type.
constexpr qsizetype kLongestKeptExtension = 32;

struct Location {
    QString folder;    // holds files/ and info/
    QString pathsFrom; // Path= is relative to this folder; empty for absolute paths
};

struct Node {
    dev_t device = 0;
    bool mountRoot = false; // the root of a mount, also of a bind mount on the same device
};

std::optional<Node> nodeOf(const QString& path, bool followLinks)
{
    struct statx info {};
    if (statx(AT_FDCWD, Paths::encoded(path).constData(), followLinks ? 0 : AT_SYMLINK_NOFOLLOW, STATX_TYPE, &info) != 0)
        return std::nullopt;
    const bool mountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return Node{makedev(info.stx_dev_major, info.stx_dev_minor), mountRoot};
}

// The trash folders this call created. When the item does not get into the trash they are
// removed again, so a failed attempt leaves no empty trash on a volume.
class MadeFolders {
public:
    void add(const QByteArray& path) { m_paths.append(path); }
    void removeEmpty() const
    {
        for (auto path = m_paths.crbegin(); path != m_paths.crend(); ++path)
            rmdir(path->constData());
    }

private:
    QList<QByteArray> m_paths;
};

// Creates a folder only this user may enter, or accepts an existing real folder of ours.
int ensurePrivateFolder(const QString& path, MadeFolders& made)
{
    const QByteArray bytes = Paths::encoded(path);
    if (mkdir(bytes.constData(), 0700) == 0) {
        made.add(bytes);
        return 0;
    }
    if (errno != EEXIST)
        return errno;
    struct stat info {};
    if (lstat(bytes.constData(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() ? 0 : EACCES;
}

int prepare(const QString& folder, MadeFolders& made)
{
    for (const QString& path : {folder, Paths::child(folder, QStringLiteral("files")),
                                Paths::child(folder, QStringLiteral("info"))}) {
        if (const int error = ensurePrivateFolder(path, made))
            return error;
    }
    return 0;
}

QString homeTrash()
{
    return Paths::child(Paths::canonical(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)),
                        QStringLiteral("Trash"));
}

// The mount point holding `folder` (a real path): its highest ancestor on the same mount.
QString topDirectory(const QString& folder, dev_t device)
{
    QString top = folder;
    while (top != QLatin1String("/")) {
        const std::optional<Node> here = nodeOf(top, true);
        if (!here || here->mountRoot)
            break;
        const QString up = Paths::parent(top);
        const std::optional<Node> above = nodeOf(up, true);
        if (!above || above->device != device)
            break;
        top = up;
    }
    return top;
}

// The trash of another volume: $topdir/.Trash/$uid when the administrator made .Trash a
// sticky folder (a link there could send items anywhere), else $topdir/.Trash-$uid.
std::optional<Location> volumeTrash(const QString& top, MadeFolders& made, int& error)
{
    const QString uid = QString::number(getuid());
    const QString shared = Paths::child(top, QStringLiteral(".Trash"));
    struct stat info {};
    if (lstat(Paths::encoded(shared).constData(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        const QString own = Paths::child(shared, uid);
        if (prepare(own, made) == 0)
            return Location{own, top};
    }
    const QString own = Paths::child(top, QStringLiteral(".Trash-") + uid);
    error = prepare(own, made);
    if (error)
        return std::nullopt;
    return Location{own, top};
}

// `real` is the item's path under its parent's real path, so the trash is the one of the
// volume the item really lies on, and Path names it where other programs will look for it.
std::optional<Location> locationFor(const QString& real, MadeFolders& made, int& error)
{
    const std::optional<Node> item = nodeOf(real, false);
    if (!item) {
        error = errno;
        return std::nullopt;
    }
    const std::optional<Node> parent = nodeOf(Paths::parent(real), true);
    if (!parent) {
        error = errno;
        return std::nullopt;
    }
    // A mount point cannot leave its place; moving it would only fail once a trash was made.
    if (item->mountRoot || item->device != parent->device) {
        error = EBUSY;
        return std::nullopt;
    }
    const QString home = homeTrash();
    QDir().mkpath(Paths::parent(home));
    const std::optional<Node> homeNode = nodeOf(Paths::parent(home), true);
    if (homeNode && homeNode->device == item->device) {
        error = prepare(home, made);
        if (error)
            return std::nullopt;
        return Location{home, {}};
    }
    return volumeTrash(topDirectory(Paths::parent(real), item->device), made, error);
}

QByteArray infoText(const QString& path, const Location& location)
{
    QString recorded = path;
    if (!location.pathsFrom.isEmpty())
        recorded = location.pathsFrom == QLatin1String("/") ? path.mid(1) : path.mid(location.pathsFrom.size() + 1);
    const QByteArray date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    return QByteArray("[Trash Info]\nPath=") + Paths::encoded(recorded).toPercentEncoding("/")
        + QByteArray("\nDeletionDate=") + date + '\n';
}

// Writes the whole info file under a name nobody holds yet; errno on failure.
int writeInfo(const QString& infoPath, const QByteArray& text)
{
    const QByteArray bytes = Paths::encoded(infoPath);
    const int file = open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        return errno;
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t step = write(file, text.constData() + written, size_t(text.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0) {
            const int error = step < 0 ? errno : EIO;
            close(file);
            unlink(bytes.constData());
            return error;
        }
        written += step;
    }
    if (close(file) != 0) {
        const int error = errno;
        unlink(bytes.constData());
        return error;
    }
    return 0;
}

// "name", then "name.2", "name.3" and so on: the suffix goes last so the original stays
// readable. A name too long for the trash loses bytes before its extension, never inside a
// UTF-8 sequence; Path keeps the whole original.
QString candidateName(const QString& name, int attempt)
{
    const QByteArray suffix = attempt == 1 ? QByteArray() : '.' + QByteArray::number(attempt);
    const QByteArray bytes = Paths::encoded(name);
    if (bytes.size() + suffix.size() <= kLongestName)
        return Paths::decoded(bytes + suffix);
    const QByteArray extension = Paths::encoded(Text::extension(name));
    const QByteArray tail = extension.isEmpty() || extension.size() > kLongestKeptExtension ? QByteArray() : '.' + extension;
    qsizetype keep = kLongestName - tail.size() - suffix.size();
    // Continuation bytes (10xxxxxx) never start a character; a UTF-8 sequence has at most three.
    for (int step = 0; step < 3 && (static_cast<unsigned char>(bytes.at(keep)) & 0xC0) == 0x80; ++step)
        --keep;
    return Paths::decoded(bytes.left(keep) + tail + suffix);
}

QString infoPathFor(const QString& trashed)
{
    const QString folder = Paths::parent(Paths::parent(trashed));
    return Paths::child(Paths::child(folder, QStringLiteral("info")), Paths::fileName(trashed) + kInfoSuffix);
}

} // namespace

Outcome moveToTrash(const QString& path)
{
    OffMainThread::check("Trash::moveToTrash");
    const std::optional<QString> located = Paths::realLocation(path);
    if (!located)
        return {{}, errno};
    const QString& real = *located;
    const QString name = Paths::fileName(path);
    MadeFolders made;
    int error = 0;
    const std::optional<Location> location = locationFor(real, made, error);
    if (!location) {
        made.removeEmpty();
        return {{}, error};
    }
    const QByteArray text = infoText(real, *location);
    const QString files = Paths::child(location->folder, QStringLiteral("files"));
    for (int attempt = 1;; ++attempt) {
        const QString trashed = Paths::child(files, candidateName(name, attempt));
        const QString info = infoPathFor(trashed);
        error = writeInfo(info, text);
        if (error == EEXIST)
            continue;
        if (error)
            break;
        error = FileSystem::moveNoReplace(real, trashed);
        if (error == 0)
            return {trashed, 0};
        unlink(Paths::encoded(info).constData());
        if (error != EEXIST)
            break;
    }
    made.removeEmpty();
    return {{}, error};
}

int restore(const QString& trashed, const QString& original)
{
    OffMainThread::check("Trash::restore");
    if (const int error = FileSystem::moveNoReplace(trashed, original))
        return error;
    unlink(Paths::encoded(infoPathFor(trashed)).constData());
    return 0;
}

} // namespace Trash
