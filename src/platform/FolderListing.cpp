#include "FolderListing.h"

#include "ItemAttributes.h"
#include "Paths.h"

#include <QMutex>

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
    std::optional<std::function<void(const QString&)>> hook;
    {
        QMutexLocker lock(&g_seamMutex);
        hook = g_listedHook;
    }
    if (hook)
        (*hook)(folder);
}

} // namespace

std::optional<FolderListing::Values> FolderListing::valuesAt(const QString& path)
{
    struct stat info;
    if (lstat(Paths::encoded(path).constData(), &info) != 0)
        return std::nullopt;
    return valuesOf(info);
}

FolderListing::FolderListing(const QString& folder)
    : m_folder(folder), m_stream(Paths::encoded(folder).constData(), 0)
{
    if (!m_stream.isOpen())
        return;
    m_hiddenNames = ItemAttributes::hiddenNames(m_stream.fd());
}

const char* FolderListing::nextName()
{
    if (!m_stream.isOpen())
        return nullptr;
    const dirent* raw = m_stream.next();
    if (!raw) {
        runListedHook(m_folder);
        return nullptr;
    }
    return raw->d_name;
}

bool FolderListing::isHidden(const char* name) const
{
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
    names.starts.reserve(names.size() + most);
    names.hidden.reserve(names.size() + most);
    for (size_t read = 0; read < most; ++read) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const char* name = nextName();
        if (!name)
            return false;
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
    struct stat info;
    if (fstatat(m_stream.fd(), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return valuesOf(info);
}

std::optional<FolderListing::Target> FolderListing::resolve(const QString& name) const
{
    const QString path = Paths::child(m_folder, name);
    struct stat info;
    if (stat(Paths::encoded(path).constData(), &info) != 0)
        return std::nullopt;
    const std::optional<QString> resolved = Paths::resolved(path);
    if (!resolved)
        return std::nullopt;
    Target target{Paths::fileName(*resolved), valuesOf(info)};
    if (target.name.isEmpty())
        target.name = QStringLiteral("/");
    return target;
}

void FolderListing::setListedHookForTesting(std::optional<std::function<void(const QString& folder)>> hook)
{
    QMutexLocker lock(&g_seamMutex);
    g_listedHook = std::move(hook);
}
