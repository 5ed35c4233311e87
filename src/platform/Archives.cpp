#include "Archives.h"
#include "DirectoryStream.h"
#include "FileDescriptor.h"

#include "FileSystem.h"
#include "OffMainThread.h"
#include "Paths.h"
#include "PendingFile.h"

#include <QSet>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Archives {

namespace {

// Bytes read from a file per archive_write_data call, and from an archive per request.
constexpr size_t kBlockSize = 256 << 10;

// Sets the character set of the calling thread's locale while it lives. libarchive converts
// names through it. With LANG unset the program runs in "C", and a UTF-8 name in a ZIP entry
// then comes back as no name at all, so both jobs run under "C.UTF-8".
class ThreadLocale {
public:
    explicit ThreadLocale(const char* name)
        : m_locale(newlocale(LC_CTYPE_MASK, name, locale_t(nullptr)))
        , m_previous(m_locale ? uselocale(m_locale) : locale_t(nullptr))
    {
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;
    ~ThreadLocale()
    {
        if (m_locale) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }

private:
    locale_t m_locale;
    locale_t m_previous;
};

struct ArchiveEntry {
    archive_entry* entry = archive_entry_new();
    ArchiveEntry() = default;
    ArchiveEntry(const ArchiveEntry&) = delete;
    ArchiveEntry& operator=(const ArchiveEntry&) = delete;
    ~ArchiveEntry() { archive_entry_free(entry); }
};

// Adds the entry `name` of the open folder `parent` to the ZIP as `path`, and a folder's
// whole tree below it. Nothing is followed: links go in as links.
class ZipTreeWriter {
public:
    ZipTreeWriter(archive* zip, const std::atomic<bool>& cancelled) : m_zip(zip), m_cancelled(cancelled) {}

    bool add(int parent, const char* name, const QByteArray& path)
    {
        if (m_cancelled.load(std::memory_order_relaxed))
            return false;
        struct stat info {};
        if (fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISLNK(info.st_mode))
            return addLink(parent, name, info, path);
        if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode))
            return false; // a FIFO, device or socket has no place in a ZIP
        // O_NONBLOCK: an entry swapped for a FIFO meanwhile must not hang the job in open().
        const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (S_ISDIR(info.st_mode) ? O_DIRECTORY : O_NOCTTY | O_NONBLOCK);
        const FileDescriptor opened(openat(parent, name, flags));
        if (!opened.valid() || fstat(opened.get(), &info) != 0)
            return false;
        if (S_ISDIR(info.st_mode))
            return addFolder(opened.get(), info, path);
        return S_ISREG(info.st_mode) && addFile(opened.get(), info, path);
    }

private:
    bool writeHeader(const struct stat& info, const QByteArray& path, const char* linkTarget = nullptr)
    {
        // The ZIP writer marks every name that is not plain ASCII as UTF-8 (general-purpose
        // flag bit 11) when the thread's character set is UTF-8. A name whose bytes are not
        // UTF-8 is written under "C": unmarked and byte for byte, which readers take as a
        // legacy code page, where a false mark makes them refuse the entry or the archive.
        std::optional<ThreadLocale> plain;
        if (!path.isValidUtf8())
            plain.emplace("C");
        ArchiveEntry entry;
        archive_entry_copy_pathname(entry.entry, path.constData());
        archive_entry_copy_stat(entry.entry, &info);
        if (linkTarget)
            archive_entry_copy_symlink(entry.entry, linkTarget);
        if (!S_ISREG(info.st_mode))
            archive_entry_set_size(entry.entry, 0);
        return archive_write_header(m_zip, entry.entry) == ARCHIVE_OK;
    }

    bool addLink(int parent, const char* name, const struct stat& info, const QByteArray& path)
    {
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = readlinkat(parent, name, target.data(), target.size() - 1);
        if (length < 0)
            return false;
        target[static_cast<size_t>(length)] = '\0';
        return writeHeader(info, path, target.data());
    }

    bool addFolder(int folder, const struct stat& info, const QByteArray& path)
    {
        if (!writeHeader(info, path))
            return false;
        DirectoryStream listing(folder, DirectoryStream::Descriptor::share);
        if (!listing.isOpen())
            return false;
        while (const dirent* child = listing.next()) {
            if (!add(folder, child->d_name, path + '/' + child->d_name))
                return false;
        }
        return listing.error() == 0;
    }

    bool addFile(int file, const struct stat& info, const QByteArray& path)
    {
        if (!writeHeader(info, path))
            return false;
        std::vector<char> block(kBlockSize);
        qint64 left = info.st_size;
        while (left > 0) {
            if (m_cancelled.load(std::memory_order_relaxed))
                return false;
            const ssize_t got = read(file, block.data(), block.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false; // unreadable, or shrunk while being read
            const qint64 put = std::min<qint64>(got, left);
            if (archive_write_data(m_zip, block.data(), static_cast<size_t>(put)) != put)
                return false;
            left -= put;
        }
        return true;
    }

    archive* m_zip;
    const std::atomic<bool>& m_cancelled;
};

bool isEmptyFolder(const QByteArray& path)
{
    DirectoryStream listing(path.constData(), O_NOFOLLOW);
    return listing.isOpen() && !listing.next() && listing.error() == 0;
}

// Refuses a path that is absolute or climbs with a ".." component.
bool staysInside(const char* path)
{
    if (!path)
        return true;
    if (path[0] == '/')
        return false;
    const QByteArray text(path);
    for (const QByteArray& component : text.split('/')) {
        if (component == "..")
            return false;
    }
    return true;
}

// Whether an entry of this type is left out: extracting a device node as root would make a
// door to the hardware it names, and a socket is only ever a running program's.
bool isLeftOut(mode_t type)
{
    return type == AE_IFCHR || type == AE_IFBLK || type == AE_IFSOCK;
}

bool extractEntries(archive* reader, archive* disk, const QByteArray& base, const std::atomic<bool>& cancelled,
                    QList<FileError>* skipped)
{
    OffMainThread::check("Archives::extract");
    archive_entry* entry = nullptr;
    // What was left out, so that a hard link to it is too.
    QSet<QByteArray> leftOut;
    for (;;) {
        if (cancelled.load(std::memory_order_relaxed))
            return false;
        const int next = archive_read_next_header(reader, &entry);
        if (next == ARCHIVE_EOF)
            return true;
        if (next < ARCHIVE_WARN)
            return false;
        const char* path = archive_entry_pathname(entry);
        const char* linked = archive_entry_hardlink(entry);
        if (!path || !*path || !staysInside(path) || !staysInside(linked))
            return false;
        if (isLeftOut(archive_entry_filetype(entry)) || (linked && leftOut.contains(linked))) {
            leftOut.insert(path);
            if (skipped)
                skipped->append({Paths::decoded(path), EOPNOTSUPP});
            continue;
        }
        archive_entry_copy_pathname(entry, (base + path).constData());
        if (const char* link = archive_entry_hardlink(entry))
            archive_entry_copy_hardlink(entry, (base + link).constData());
        if (archive_write_header(disk, entry) < ARCHIVE_WARN)
            return false;
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        // A warning about data is a failure: from the reader it is a checksum or size that does
        // not match (the content is corrupt), from the disk a write that did not complete (a
        // full file system). Only warnings about metadata, such as a time that could not be
        // set, leave the content whole.
        for (;;) {
            if (cancelled.load(std::memory_order_relaxed))
                return false;
            const int read = archive_read_data_block(reader, &block, &size, &offset);
            if (read == ARCHIVE_EOF)
                break;
            if (read != ARCHIVE_OK)
                return false;
            if (archive_write_data_block(disk, block, size, offset) != ARCHIVE_OK)
                return false;
        }
        if (archive_write_finish_entry(disk) < ARCHIVE_WARN)
            return false;
    }
}

} // namespace

bool writeZip(const QString& source, const QString& archive, const std::atomic<bool>& cancelled)
{
    OffMainThread::check("Archives::writeZip");
    const ThreadLocale locale("C.UTF-8");
    const QString name = Paths::fileName(source);
    if (name.isEmpty())
        return false;
    const FileDescriptor sourceFolder(open(Paths::encoded(Paths::parent(source)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const FileDescriptor archiveFolder(open(Paths::encoded(Paths::parent(archive)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!sourceFolder.valid() || !archiveFolder.valid())
        return false;
    // Unnamed until it is whole: a kill or a crash meanwhile leaves nothing behind.
    PendingFile output(archiveFolder.get(), 0666);
    if (output.error())
        return false;

    struct archive* zip = archive_write_new();
    bool ok = archive_write_set_format_zip(zip) == ARCHIVE_OK
        && archive_write_open_fd(zip, output.fd()) == ARCHIVE_OK;
    if (ok) {
        ZipTreeWriter writer(zip, cancelled);
        ok = writer.add(sourceFolder.get(), Paths::encoded(name).constData(), Paths::encoded(name));
    }
    // Closing writes the central directory; without it the file is no archive.
    ok = archive_write_close(zip) == ARCHIVE_OK && ok;
    archive_write_free(zip);
    return ok && fsync(output.fd()) == 0 && !cancelled.load(std::memory_order_relaxed)
        && output.publish(Paths::encoded(Paths::fileName(archive)).constData()) == 0;
}

bool extract(const QString& archivePath, const QString& folder, bool zip, const std::atomic<bool>& cancelled,
             QList<FileError>* skipped)
{
    // Only a folder made for this job: one that stood here before is never filled, nor removed.
    const QByteArray folderBytes = Paths::encoded(folder);
    if (!isEmptyFolder(folderBytes))
        return false;
    const ThreadLocale locale("C.UTF-8");
    struct archive* reader = archive_read_new();
    if (zip) {
        archive_read_support_format_zip(reader);
    } else {
        // Not format_all: mtree would take a plain text file for an archive and could pull
        // file bodies from this disk. Not format_raw: it would "extract" any compressed file.
        archive_read_support_format_tar(reader);
        archive_read_support_filter_gzip(reader);
        archive_read_support_filter_bzip2(reader);
        archive_read_support_filter_xz(reader);
    }
    bool ok = archive_read_open_filename(reader, Paths::encoded(archivePath).constData(), kBlockSize) == ARCHIVE_OK;
    // Entries are written under the folder's resolved path: the symbolic-link guard checks
    // every component of what it writes, and would refuse a link higher up the folder's path.
    char* resolved = ok ? realpath(folderBytes.constData(), nullptr) : nullptr;
    ok = resolved != nullptr;
    if (ok) {
        const QByteArray base = QByteArray(resolved) + '/';
        std::free(resolved);
        struct archive* disk = archive_write_disk_new();
        // No SECURE_NOABSOLUTEPATHS: every path written is absolute once the base is put in
        // front; extractEntries refuses the archive's own absolute paths before that.
        archive_write_disk_set_options(disk, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
        ok = extractEntries(reader, disk, base, cancelled, skipped);
        // Closing applies the folders' deferred modes and times.
        ok = archive_write_close(disk) == ARCHIVE_OK && ok;
        archive_write_free(disk);
    }
    archive_read_free(reader);
    // The archive's read-only folders got their modes when the writer closed.
    if (!ok)
        FileSystem::tidyCreatedTree(folder);
    return ok;
}

} // namespace Archives
