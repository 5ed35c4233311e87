/*
 * Creates and inspects fixture items on disk through POSIX calls on the path's encoded bytes, and
 * reports problems through Qt Test macros, which return from the helper and mark the running test
 * failed. openBytes is the shared way in for write, touch and read; socket, fifo and setImmutable
 * make special files or set a flag that the Qt classes do not offer.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include "platform/Paths.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace TestFiles {

namespace {
// Opened by the path's own bytes: QFile would turn a name that is not UTF-8 into another name.
bool openBytes(QFile& file, const QString& path, int flags, QIODevice::OpenMode mode)
{
    // O_CLOEXEC keeps the descriptor out of processes a test starts; the mode 0644 applies only
    // when O_CREAT makes the file.
    const int fd = ::open(Paths::encoded(path).constData(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // On success QFile owns the descriptor and closes it when destroyed; otherwise it is closed
    // here.
    if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}
} // namespace

void write(const QString& path, const QByteArray& content)
{
    QFile file;
    QVERIFY2(openBytes(file, path, O_WRONLY | O_CREAT | O_TRUNC, QIODevice::WriteOnly), qPrintable(path));
    // A short write fails the test, for example 5 bytes written of 7.
    QCOMPARE(file.write(content), content.size());
}

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file;
    if (!openBytes(file, path, O_WRONLY | O_CREAT | O_TRUNC, QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(path));
}

void createFiles(const QString& root, const QList<Entry>& entries)
{
    for (const Entry& entry : entries) {
        const QString path = root + QLatin1Char('/') + entry.path;
        if (entry.path.endsWith(QLatin1Char('/'))) {
            QVERIFY2(QDir().mkpath(path), qPrintable(path));
            continue;
        }
        QVERIFY2(QDir().mkpath(Paths::parent(path)), qPrintable(path));
        write(path, entry.content);
    }
}

void socket(const QString& path)
{
    const QByteArray bytes = Paths::encoded(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path must hold the bytes and their terminating zero, so a path exactly as long as
    // sun_path is rejected.
    QVERIFY2(bytes.size() < qsizetype(sizeof address.sun_path), bytes.constData());
    qstrcpy(address.sun_path, bytes.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    const int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Binding creates the socket file; closing the descriptor leaves that file behind with no
    // listener.
    close(fd);
    QCOMPARE(bound, 0);
}

void fifo(const QString& path)
{
    QCOMPARE(::mkfifo(Paths::encoded(path).constData(), 0644), 0);
}

void releaseFifo(const QString& path)
{
    // O_NONBLOCK makes the open fail at once when no reader is waiting, instead of blocking the
    // test.
    const int fd = ::open(Paths::encoded(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

bool setImmutable(const QString& path, bool immutable)
{
    // O_NOFOLLOW keeps a link from being followed, and O_NONBLOCK keeps a FIFO from blocking the
    // open.
    const int fd = ::open(Paths::encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read first so that only the immutable bit changes; a file system without these
    // flags fails the ioctl and the result is false.
    bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (set) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return set;
}

QByteArray read(const QString& path)
{
    QFile file;
    return openBytes(file, path, O_RDONLY, QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool exists(const QString& path)
{
    struct stat info {};
    return lstat(Paths::encoded(path).constData(), &info) == 0;
}

} // namespace TestFiles
