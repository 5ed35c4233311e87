#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/FileCopier.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

struct stat lstatOf(const QString& path)
{
    struct stat info {};
    lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

} // namespace

class FileCopierTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void treeKeepsModeTimesAttributesAndLinks()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        QVERIFY(QDir().mkpath(src + QStringLiteral("/sub")));
        TestFiles::write(src + QStringLiteral("/sub/data.bin"), QByteArray(3 << 20, 'x'));
        TestFiles::write(src + QStringLiteral("/script.sh"), "echo");
        TestFiles::write(dir.filePath(QStringLiteral("outside.txt")), "outside");
        QCOMPARE(chmod(QFile::encodeName(src + QStringLiteral("/script.sh")).constData(), 0751), 0);
        QCOMPARE(chmod(QFile::encodeName(src + QStringLiteral("/sub")).constData(), 0550), 0);
        QCOMPARE(symlink("sub/data.bin", QFile::encodeName(src + QStringLiteral("/inner")).constData()), 0);
        QCOMPARE(symlink(QFile::encodeName(dir.path()).constData(), QFile::encodeName(src + QStringLiteral("/up")).constData()), 0);
        QCOMPARE(mkfifo(QFile::encodeName(src + QStringLiteral("/pipe")).constData(), 0640), 0);
        const bool attributes = setxattr(QFile::encodeName(src + QStringLiteral("/script.sh")).constData(),
                                         "user.note", "hello", 5, 0) == 0;
        const timespec old[2] = {{1'000'000'000, 0}, {1'234'567'890, 123'000'000}};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(src + QStringLiteral("/script.sh")).constData(), old, 0), 0);
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(src + QStringLiteral("/sub")).constData(), old, 0), 0);

        FileCopier copier;
        qint64 finished = 0;
        int progressReports = 0;
        copier.onFileDone = [&finished](qint64 bytes) { finished += bytes; };
        copier.onProgress = [&progressReports](qint64) { ++progressReports; };
        const QString dst = dir.filePath(QStringLiteral("dst"));
        QCOMPARE(copier.copy(src, dst), 0);

        QCOMPARE(TestFiles::read(dst + QStringLiteral("/sub/data.bin")), QByteArray(3 << 20, 'x'));
        QCOMPARE(finished, qint64((3 << 20) + 4));
        QCOMPARE(copier.copiedBytes(), finished);
        QVERIFY(progressReports >= 2);
        QCOMPARE(lstatOf(dst + QStringLiteral("/script.sh")).st_mode & 07777, mode_t(0751));
        QCOMPARE(lstatOf(dst + QStringLiteral("/sub")).st_mode & 07777, mode_t(0550));
        QCOMPARE(lstatOf(dst + QStringLiteral("/script.sh")).st_mtim.tv_sec, old[1].tv_sec);
        QCOMPARE(lstatOf(dst + QStringLiteral("/script.sh")).st_mtim.tv_nsec, old[1].tv_nsec);
        QCOMPARE(lstatOf(dst + QStringLiteral("/sub")).st_mtim.tv_sec, old[1].tv_sec);
        QVERIFY(S_ISLNK(lstatOf(dst + QStringLiteral("/inner")).st_mode));
        QCOMPARE(QFile::symLinkTarget(dst + QStringLiteral("/inner")), dst + QStringLiteral("/sub/data.bin"));
        // A link leading out of the tree is copied as a link, never entered.
        QVERIFY(S_ISLNK(lstatOf(dst + QStringLiteral("/up")).st_mode));
        QVERIFY(S_ISFIFO(lstatOf(dst + QStringLiteral("/pipe")).st_mode));
        QCOMPARE(lstatOf(dst + QStringLiteral("/pipe")).st_mode & 07777, mode_t(0640));
        if (attributes) {
            char value[16] = {};
            QCOMPARE(getxattr(QFile::encodeName(dst + QStringLiteral("/script.sh")).constData(), "user.note", value, sizeof value), ssize_t(5));
            QCOMPARE(QByteArray(value), QByteArray("hello"));
        }
    }

    void topLevelLinkIsCopiedAsALink()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));
        QCOMPARE(symlink("folder", QFile::encodeName(dir.filePath(QStringLiteral("link"))).constData()), 0);
        FileCopier copier;
        QCOMPARE(copier.copy(dir.filePath(QStringLiteral("link")), dir.filePath(QStringLiteral("copy"))), 0);
        QVERIFY(S_ISLNK(lstatOf(dir.filePath(QStringLiteral("copy"))).st_mode));
    }

    // A socket deep in a tree fails the whole copy, and the copy takes back what it created.
    void socketFailsTheItemAndLeavesNothing()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        QVERIFY(QDir().mkpath(src + QStringLiteral("/a")));
        TestFiles::write(src + QStringLiteral("/a/first.txt"), "1");
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(src + QStringLiteral("/a/z.sock"));
        QVERIFY(socketPath.size() < int(sizeof address.sun_path));
        qstrcpy(address.sun_path, socketPath.constData());
        QCOMPARE(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);

        FileCopier copier;
        QCOMPARE(copier.copy(src, dir.filePath(QStringLiteral("dst"))), EOPNOTSUPP);
        QVERIFY(!FileSystem::exists(dir.filePath(QStringLiteral("dst"))));
        QCOMPARE(TestFiles::read(src + QStringLiteral("/a/first.txt")), QByteArray("1"));
    }

    // Whatever holds the target name, even a link to nowhere, is neither written through nor
    // removed by the failed copy.
    void takenTargetIsNeverWrittenThroughNorRemoved()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("a.txt")), "new");
        const QString target = dir.filePath(QStringLiteral("b.txt"));
        const QString pointee = dir.filePath(QStringLiteral("pointee.txt"));
        QCOMPARE(symlink(QFile::encodeName(pointee).constData(), QFile::encodeName(target).constData()), 0);
        FileCopier copier;
        QCOMPARE(copier.copy(dir.filePath(QStringLiteral("a.txt")), target), EEXIST);
        QVERIFY(!FileSystem::exists(pointee));
        QVERIFY(S_ISLNK(lstatOf(target).st_mode));
    }

    void cancelInsideAFileRemovesThePartialCopy()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("big.bin"));
        TestFiles::write(src, QByteArray(64 << 20, 'b'));
        FileCopier copier;
        bool stop = false;
        int asked = 0;
        copier.isCancelled = [&] { ++asked; return stop; };
        copier.onProgress = [&stop](qint64) { stop = true; };
        const QString dst = dir.filePath(QStringLiteral("copy.bin"));
        QCOMPARE(copier.copy(src, dst), ECANCELED);
        QVERIFY(asked >= 2);
        QVERIFY(!FileSystem::exists(dst));
        QCOMPARE(QFileInfo(src).size(), qint64(64 << 20));
    }
};

PELMORA_TEST_MAIN(FileCopierTest)
#include "tst_filecopier.moc"
