#include "OtherUser.h"
#include "ScratchVolume.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/FileCopier.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct stat lstatOf(const QString& path)
{
    struct stat info {};
    lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

bool sameContent(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 20) != second.read(1 << 20))
            return false;
    }
    return true;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A tree of `folders` folders, `depth` deep, each holding `files` small files of distinct
// content and modes and one old time, and `large` files of 2 MiB in the top folder. Returns
// the number of files and their bytes.
std::pair<int, qint64> makeTree(const QString& root, int folders, int depth, int files, int large)
{
    int count = 0;
    qint64 bytes = 0;
    const timespec old[2] = {{1'000'000'000, 0}, {1'234'567'890, 5'000}};
    for (int f = 0; f < folders; ++f) {
        QString folder = root;
        for (int level = 0; level < depth; ++level)
            folder += QStringLiteral("/d%1-%2").arg(f).arg(level);
        QDir().mkpath(folder);
        for (int i = 0; i < files; ++i) {
            const QString path = folder + QStringLiteral("/f%1.txt").arg(i);
            const QByteArray content = QByteArray::number(i).repeated(1 + (i * 37) % 3000);
            TestFiles::write(path, content);
            chmod(QFile::encodeName(path).constData(), i % 2 ? 0640 : 0755);
            utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0);
            ++count;
            bytes += content.size();
        }
    }
    for (int i = 0; i < large; ++i) {
        TestFiles::write(root + QStringLiteral("/large%1.bin").arg(i), QByteArray(2 << 20, char('a' + i)));
        ++count;
        bytes += 2 << 20;
    }
    return {count, bytes};
}

// Runs `copy` in a child process, handing it the end of a pipe it writes a byte to when it
// wants to be killed; true when it wrote and was killed.
bool killedOnSignal(const std::function<void(int signal)>& copy)
{
    int signal[2];
    if (pipe(signal) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(signal[0]);
        copy(signal[1]);
        _exit(0);
    }
    close(signal[1]);
    char byte = 0;
    const bool signalled = read(signal[0], &byte, 1) == 1;
    close(signal[0]);
    kill(child, SIGKILL);
    int status = 0;
    return waitpid(child, &status, 0) == child && signalled && WIFSIGNALED(status);
}

// Every entry under `source` stands under `target` with the same content, mode and time.
bool sameTree(const QString& source, const QString& target)
{
    const QStringList names = entries(source);
    if (names != entries(target))
        return false;
    for (const QString& name : names) {
        const QString from = source + u'/' + name;
        const QString to = target + u'/' + name;
        const struct stat a = lstatOf(from);
        const struct stat b = lstatOf(to);
        if (a.st_mode != b.st_mode || a.st_mtim.tv_sec != b.st_mtim.tv_sec || a.st_mtim.tv_nsec != b.st_mtim.tv_nsec)
            return false;
        if (S_ISDIR(a.st_mode) ? !sameTree(from, to) : !sameContent(from, to))
            return false;
    }
    return true;
}

} // namespace

class FileCopierTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void treeKeepsModeTimesAttributesAndLinks()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        TestFiles::createFiles(src, {{u"sub/"_s}, {u"sub/data.bin"_s, QByteArray(3 << 20, 'x')}, {u"script.sh"_s, "echo"}});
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
        // The large file reports its chunks; a small one, copied beside others, its end alone.
        QVERIFY(progressReports >= 1);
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

    // Small files go on a few threads: the tree comes out the same whatever its shape, each
    // file reported done once with its bytes, the folders' times set after their entries.
    void treeShapesCopyTheSame_data()
    {
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("large");
        QTest::newRow("one wide folder") << 1 << 1 << 600 << 0;
        QTest::newRow("deep chains") << 3 << 25 << 4 << 0;
        QTest::newRow("many folders, large files among them") << 30 << 1 << 40 << 2;
        QTest::newRow("empty folders") << 10 << 2 << 0 << 0;
    }
    void treeShapesCopyTheSame()
    {
        QFETCH(int, folders);
        QFETCH(int, depth);
        QFETCH(int, files);
        QFETCH(int, large);
        QTemporaryDir dir;
        const QString src = dir.filePath(u"src"_s);
        const auto [count, bytes] = makeTree(src, folders, depth, files, large);
        const timespec old[2] = {{1'000'000'000, 0}, {1'300'000'000, 0}};
        for (const QString& name : entries(src))
            utimensat(AT_FDCWD, QFile::encodeName(src + u'/' + name).constData(), old, AT_SYMLINK_NOFOLLOW);

        FileCopier copier;
        int reports = 0;
        qint64 finished = 0;
        copier.onFileDone = [&](qint64 done) {
            ++reports;
            finished += done;
        };
        const QString dst = dir.filePath(u"dst"_s);
        QCOMPARE(copier.copy(src, dst), 0);
        QVERIFY(sameTree(src, dst));
        QCOMPARE(reports, count);
        QCOMPARE(finished, bytes);
        QCOMPARE(copier.copiedBytes(), bytes);
    }

    // A cancel, or a file that cannot be written, while small files are under way on other
    // threads: the copy ends with that reason, and nothing it made is left, nor written after.
    void stoppedAmongSmallFilesLeavesNothing_data()
    {
        QTest::addColumn<bool>("fullVolume");
        QTest::newRow("cancelled") << false;
        QTest::newRow("volume full") << true;
    }
    void stoppedAmongSmallFilesLeavesNothing()
    {
        QFETCH(bool, fullVolume);
        QTemporaryDir dir;
        const QString src = dir.filePath(u"src"_s);
        makeTree(src, 8, 1, 300, 0);
        ScratchVolume volume(u"1m"_s);
        if (fullVolume && !volume.mounted())
            QSKIP("a volume that fills up needs root to mount it");
        const QString parent = fullVolume ? volume.path() : dir.path();
        FileCopier copier;
        int reports = 0;
        copier.onFileDone = [&](qint64) { ++reports; };
        copier.isCancelled = [&] { return !fullVolume && reports >= 100; };
        const QString dst = parent + u"/dst"_s;
        QCOMPARE(copier.copy(src, dst), fullVolume ? ENOSPC : ECANCELED);
        QVERIFY(!FileSystem::exists(dst));
        QTest::qWait(100);
        QVERIFY(!FileSystem::exists(dst));
        if (fullVolume)
            QCOMPARE(entries(parent), QStringList());
    }

    // Killed while small files are copied on several threads: every file that has its name is
    // whole.
    void killedAmongSmallFilesLeavesOnlyWholeFiles()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(u"src"_s);
        makeTree(src, 4, 1, 1500, 0);
        const QString dst = dir.filePath(u"dst"_s);
        QVERIFY(killedOnSignal([&](int signal) {
            FileCopier copier;
            int reports = 0;
            copier.onFileDone = [&](qint64) {
                const char byte = 1;
                if (++reports == 2000 && write(signal, &byte, 1) != 1)
                    _exit(3);
            };
            _exit(copier.copy(src, dst));
        }));
        int whole = 0;
        for (const QString& folder : entries(dst)) {
            for (const QString& name : entries(dst + u'/' + folder)) {
                QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
                QVERIFY2(sameContent(src + u'/' + folder + u'/' + name, dst + u'/' + folder + u'/' + name), qPrintable(name));
                ++whole;
            }
        }
        QVERIFY(whole >= 2000);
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

    void uncopyableEntriesAreLeftOutAndReported_data()
    {
        QTest::addColumn<bool>("device");
        QTest::newRow("socket") << false;
        QTest::newRow("device node") << true;
    }

    // A socket or device deep in a tree is left out with one report; the rest of the tree is
    // copied. Alone, such an item fails and leaves nothing.
    void uncopyableEntriesAreLeftOutAndReported()
    {
        QFETCH(bool, device);
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        TestFiles::createFiles(src, {{u"a/"_s}, {u"a/first.txt"_s, "1"}, {u"last.txt"_s, "2"}});
        const QString special = src + QStringLiteral("/a/z.special");
        if (device) {
            if (mknod(QFile::encodeName(special).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                QSKIP("device nodes can only be made as root");
        } else {
            TestFiles::socket(special);
        }

        FileCopier copier;
        QStringList skipped;
        copier.onSkipped = [&skipped](const QString& name, int error) {
            skipped << name + QLatin1Char(':') + QString::number(error);
        };
        const QString dst = dir.filePath(QStringLiteral("dst"));
        QCOMPARE(copier.copy(src, dst), 0);
        QCOMPARE(skipped, QStringList{QStringLiteral("z.special:%1").arg(EOPNOTSUPP)});
        QCOMPARE(TestFiles::read(dst + QStringLiteral("/a/first.txt")), QByteArray("1"));
        QCOMPARE(TestFiles::read(dst + QStringLiteral("/last.txt")), QByteArray("2"));
        QVERIFY(!FileSystem::exists(dst + QStringLiteral("/a/z.special")));

        QCOMPARE(copier.copy(special, dir.filePath(QStringLiteral("alone"))), EOPNOTSUPP);
        QVERIFY(!FileSystem::exists(dir.filePath(QStringLiteral("alone"))));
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
        const QString dst = dir.filePath(QStringLiteral("copy.bin"));
        bool namedEarly = false;
        copier.isCancelled = [&] { ++asked; return stop; };
        copier.onProgress = [&](qint64) {
            stop = true;
            namedEarly = namedEarly || FileSystem::exists(dst);
        };
        QCOMPARE(copier.copy(src, dst), ECANCELED);
        QVERIFY(asked >= 2);
        QVERIFY(!namedEarly);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("big.bin")});
        QCOMPARE(QFileInfo(src).size(), qint64(64 << 20));
    }

    // A copy killed in the middle of a file leaves nothing under the file's name, and no
    // partial file under any other.
    void killedCopyLeavesNoPartialFile()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("big.bin"));
        TestFiles::write(src, QByteArray(64 << 20, 'k'));
        const QString dst = dir.filePath(QStringLiteral("copy.bin"));
        QVERIFY(killedOnSignal([&](int signal) {
            FileCopier copier;
            copier.onProgress = [signal](qint64) {
                const char byte = 1;
                if (write(signal, &byte, 1) == 1)
                    pause();
            };
            _exit(copier.copy(src, dst));
        }));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("big.bin")});
    }

    // Holes are not read as zeros and written out: the copy takes no more room than its
    // source, a trailing hole included.
    void holesStayHoles()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("sparse.img"));
        constexpr qint64 kSize = 64LL << 20;
        {
            QFile file(src);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(kSize));
            for (const qint64 at : {qint64(0), qint64(40) << 20, (qint64(40) << 20) + 8192})
                QVERIFY(file.seek(at) && file.write(QByteArray(4096, 'd')) == 4096);
        }
        if (lstatOf(src).st_blocks * 512 >= kSize)
            QSKIP("this file system keeps no holes");
        FileCopier copier;
        const QString dst = dir.filePath(QStringLiteral("copy.img"));
        QCOMPARE(copier.copy(src, dst), 0);
        QCOMPARE(lstatOf(dst).st_size, off_t(kSize));
        QVERIFY2(lstatOf(dst).st_blocks <= lstatOf(src).st_blocks,
                 qPrintable(QStringLiteral("%1 blocks, source %2").arg(lstatOf(dst).st_blocks).arg(lstatOf(src).st_blocks)));
        QCOMPARE(copier.copiedBytes(), kSize);
        QVERIFY(sameContent(src, dst));
    }

    // Root ignores modes, so this runs as nobody: a read-only folder gets its mode once its
    // contents are in, and neither a cancelled copy nor the removal of a finished one is kept
    // from taking back folders the copy made read-only.
    void readOnlyFoldersKeepTheirModeAndNeverBlockCleanup()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        for (int i = 0; i < 5; ++i) {
            const QString folder = src + QStringLiteral("/ro%1").arg(i);
            QVERIFY(QDir().mkpath(folder));
            TestFiles::write(folder + QStringLiteral("/f.txt"), "f");
            QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0555), 0);
        }
        if (!OtherUser::giveToNobody(dir.path()))
            QSKIP("modes bind only a user who is not root, and only root can become one");
        const std::optional<bool> ok = OtherUser::runAsNobody([&] {
            FileCopier copier;
            const QString whole = dir.filePath(QStringLiteral("whole"));
            if (copier.copy(src, whole) != 0 || (lstatOf(whole + QStringLiteral("/ro3")).st_mode & 07777) != 0555
                || TestFiles::read(whole + QStringLiteral("/ro3/f.txt")) != "f")
                return false;
            if (!FileSystem::removeCreatedTree(whole).isEmpty() || FileSystem::exists(whole))
                return false;
            // Stopped right after the first folder is complete, read-only, with its file in it.
            int files = 0;
            copier.onFileDone = [&files](qint64) { ++files; };
            copier.isCancelled = [&files] { return files > 0; };
            const QString cancelled = dir.filePath(QStringLiteral("cancelled"));
            return copier.copy(src, cancelled) == ECANCELED && !FileSystem::exists(cancelled);
        });
        QVERIFY(ok);
        QVERIFY(*ok);
    }
};

PELMORA_SERVICE_TEST_MAIN(FileCopierTest)
#include "tst_filecopier.moc"
