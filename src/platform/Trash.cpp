#include "Trash.h"

#include "FileSystem.h"
#include "Paths.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Trash {

namespace {

const QString kInfoSuffix = QStringLiteral(".trashinfo");

struct Location {
    QString folder;    // holds files/ and info/
    QString pathsFrom; // Path= is relative to this folder; empty for absolute paths
};

std::optional<dev_t> deviceOf(const QString& path)
{
    struct stat info {};
    if (stat(Paths::encoded(path).constData(), &info) != 0)
        return std::nullopt;
    return info.st_dev;
}

// Creates a folder only this user may enter, or accepts an existing real folder of ours.
int ensurePrivateFolder(const QString& path)
{
    const QByteArray bytes = Paths::encoded(path);
    if (mkdir(bytes.constData(), 0700) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    struct stat info {};
    if (lstat(bytes.constData(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() ? 0 : EACCES;
}

int prepare(const QString& folder)
{
    for (const QString& path : {folder, Paths::child(folder, QStringLiteral("files")),
                                Paths::child(folder, QStringLiteral("info"))}) {
        if (const int error = ensurePrivateFolder(path))
            return error;
    }
    return 0;
}

QString homeTrash()
{
    return Paths::child(Paths::canonical(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)),
                        QStringLiteral("Trash"));
}

// The mount point holding `folder`: its highest ancestor on the same device.
QString topDirectory(const QString& folder, dev_t device)
{
    QString top = folder;
    while (top != QLatin1String("/")) {
        const QString up = Paths::parent(top);
        if (deviceOf(up) != device)
            break;
        top = up;
    }
    return top;
}

// The trash of another volume: $topdir/.Trash/$uid when the administrator made .Trash a
// sticky folder (a link there could send items anywhere), else $topdir/.Trash-$uid.
std::optional<Location> volumeTrash(const QString& top, int& error)
{
    const QString uid = QString::number(getuid());
    const QString shared = Paths::child(top, QStringLiteral(".Trash"));
    struct stat info {};
    if (lstat(Paths::encoded(shared).constData(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        const QString own = Paths::child(shared, uid);
        if (prepare(own) == 0)
            return Location{own, top};
    }
    const QString own = Paths::child(top, QStringLiteral(".Trash-") + uid);
    error = prepare(own);
    if (error)
        return std::nullopt;
    return Location{own, top};
}

std::optional<Location> locationFor(const QString& path, int& error)
{
    struct stat item {};
    if (lstat(Paths::encoded(path).constData(), &item) != 0) {
        error = errno;
        return std::nullopt;
    }
    const QString home = homeTrash();
    QDir().mkpath(Paths::parent(home));
    const std::optional<dev_t> homeDevice = deviceOf(Paths::parent(home));
    if (homeDevice == item.st_dev) {
        error = prepare(home);
        if (error)
            return std::nullopt;
        return Location{home, {}};
    }
    return volumeTrash(topDirectory(Paths::parent(path), item.st_dev), error);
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

// "name", then "name.2", "name.3" and so on: the suffix goes last so the original stays readable.
QString candidateName(const QString& name, int attempt)
{
    return attempt == 1 ? name : name + QLatin1Char('.') + QString::number(attempt);
}

QString infoPathFor(const QString& trashed)
{
    const QString folder = Paths::parent(Paths::parent(trashed));
    return Paths::child(Paths::child(folder, QStringLiteral("info")), Paths::fileName(trashed) + kInfoSuffix);
}

} // namespace

Outcome moveToTrash(const QString& path)
{
    int error = 0;
    const std::optional<Location> location = locationFor(path, error);
    if (!location)
        return {{}, error};
    const QByteArray text = infoText(path, *location);
    const QString files = Paths::child(location->folder, QStringLiteral("files"));
    const QString name = Paths::fileName(path);
    for (int attempt = 1;; ++attempt) {
        const QString trashed = Paths::child(files, candidateName(name, attempt));
        const QString info = infoPathFor(trashed);
        error = writeInfo(info, text);
        if (error == EEXIST)
            continue;
        if (error)
            return {{}, error};
        error = FileSystem::moveNoReplace(path, trashed);
        if (error == 0)
            return {trashed, 0};
        unlink(Paths::encoded(info).constData());
        if (error != EEXIST)
            return {{}, error};
    }
}

int restore(const QString& trashed, const QString& original)
{
    if (const int error = FileSystem::moveNoReplace(trashed, original))
        return error;
    unlink(Paths::encoded(infoPathFor(trashed)).constData());
    return 0;
}

} // namespace Trash
