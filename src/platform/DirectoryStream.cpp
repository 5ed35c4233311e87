/*
 * Opens a folder as a DIR stream, either by path or from a descriptor, and both routes end in
 * adopt. A failing step stores its errno in m_error and leaves m_dir null, so next returns nullptr
 * at once.
 */
#include "DirectoryStream.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

DirectoryStream::DirectoryStream(int folder, Descriptor descriptor)
{
    if (folder < 0) {
        m_error = EBADF;
        return;
    }
    if (descriptor == Descriptor::takeOver) {
        adopt(folder);
        return;
    }
    const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        m_error = errno;
        return;
    }
    adopt(copy);
}

DirectoryStream::DirectoryStream(const char* path, int flags)
{
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    adopt(fd);
}

DirectoryStream::~DirectoryStream()
{
    if (m_dir)
        closedir(m_dir);
}

void DirectoryStream::adopt(int fd)
{
    m_dir = fdopendir(fd);
    if (!m_dir) {
        m_error = errno;
        // When fdopendir fails, the descriptor is still ours to close; on success, closedir closes
        // it.
        close(fd);
        return;
    }
    m_fd = fd;
}

const dirent* DirectoryStream::next()
{
    if (!m_dir)
        return nullptr;
    for (;;) {
        // readdir returns null both at the end and on an error, so clearing errno first leaves
        // m_error 0 at a plain end.
        errno = 0;
        const dirent* entry = readdir(m_dir);
        if (!entry) {
            m_error = errno;
            return nullptr;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        return entry;
    }
}
