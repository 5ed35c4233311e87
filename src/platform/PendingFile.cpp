#include "PendingFile.h"

#include "FileSystem.h"

#include <QUuid>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Errors telling that the folder's file system cannot make unnamed files.
bool unnamedUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Set once linkat has refused AT_EMPTY_PATH for want of a capability, so that the way
// through /proc, which every user may take, is the only one tried from then on.
std::atomic<bool> g_emptyPathRefused{false};

// Gives the unnamed file open at `file` the name `name` in `folder`; a taken name is refused.
int linkUnnamed(int file, int folder, const char* name)
{
    if (!g_emptyPathRefused.load(std::memory_order_relaxed)) {
        if (linkat(file, "", folder, name, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT)
            return errno;
        g_emptyPathRefused.store(true, std::memory_order_relaxed);
    }
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", file);
    return linkat(AT_FDCWD, path, folder, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

} // namespace

PendingFile::PendingFile(int folder, mode_t mode)
    : m_folder(folder)
    , m_file(create(folder, mode, m_temporary, m_error))
{
}

PendingFile::~PendingFile()
{
    if (!m_temporary.isEmpty())
        unlinkat(m_folder, m_temporary.constData(), 0);
}

int PendingFile::create(int folder, mode_t mode, QByteArray& temporary, int& error)
{
    const int unnamed = openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
    if (unnamed >= 0)
        return unnamed;
    if (!unnamedUnsupported(errno)) {
        error = errno;
        return -1;
    }
    const QByteArray name = ".pelmora-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + ".part";
    const int named = openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (named < 0) {
        error = errno;
        return -1;
    }
    temporary = name;
    return named;
}

int PendingFile::publish(const char* name)
{
    if (m_error)
        return m_error;
    if (m_temporary.isEmpty())
        return linkUnnamed(m_file.get(), m_folder, name);
    const int error = FileSystem::moveNoReplaceAt(m_folder, m_temporary.constData(), m_folder, name);
    if (error == 0)
        m_temporary.clear();
    return error;
}
