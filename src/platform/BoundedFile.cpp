/*
 * Wraps a QFile opened on a non-blocking descriptor and caps the total bytes readData passes on,
 * counting the budget down with every read.
 */
#include "BoundedFile.h"

#include "Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BoundedFile::BoundedFile(const QString& path, qint64 budget)
    : m_path(path)
    , m_budget(budget)
{
}

bool BoundedFile::open(OpenMode mode)
{
    // Any mode with a write bit fails: WriteOnly or ReadWrite, masked, differ from ReadOnly.
    if ((mode & QIODevice::ReadWrite) != QIODevice::ReadOnly)
        return false;
    const int fd = ::open(Paths::encoded(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !m_file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        // No QFile owns the descriptor on this path, so it is closed here.
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

void BoundedFile::close()
{
    QIODevice::close();
    m_file.close();
}

qint64 BoundedFile::size() const
{
    return m_file.size();
}

bool BoundedFile::seek(qint64 position)
{
    return QIODevice::seek(position) && m_file.seek(position);
}

qint64 BoundedFile::readData(char* data, qint64 maxSize)
{
    if (m_budget <= 0)
        return -1;
    // With 100 bytes of budget left and 4096 asked for, 100 are read; the next call returns -1.
    const qint64 got = m_file.read(data, qMin(maxSize, m_budget));
    if (got > 0)
        m_budget -= got;
    return got;
}

qint64 BoundedFile::writeData(const char*, qint64)
{
    return -1;
}
