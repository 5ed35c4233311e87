/*
 * Tests FileSystem::removeTree and removeCreatedTree on trees built under a temporary folder. make
 * builds each tree shape, and described turns the returned RemovalFailure list into "path:
 * ERRNAME" strings, so a whole result is checked in one QCOMPARE that prints readable failures.
 * Each test builds a tree, removes it, then checks both the failures reported and what is left on
 * disk. Cases that need root (another user, the immutable flag, mounts, a tmpfs) skip when their
 * fixture cannot be set up.
 */
#include "MountsInTree.h"
#include "OtherUser.h"
#include "ScratchVolume.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/FileSystem.h"
#include "platform/ItemAttributes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Tree shapes the removal is checked on; each value has one branch in make.
enum class Shape { file, emptyFolder, wide, deep, mixed };

// Makes the tree `shape` at `root`; `outside` is a folder beside it that links inside point at.
void make(Shape shape, const QString& root, const QString& outside)
{
    switch (shape) {
    case Shape::file:
        TestFiles::write(root);
        return;
    case Shape::emptyFolder:
        QVERIFY(QDir().mkpath(root));
        return;
    case Shape::wide:
        // More folders than threads, each with a subfolder, so that folders finish in any order.
        for (int i = 0; i < 200; ++i) {
            TestFiles::touch(root + u"/f%1/a.txt"_s.arg(i));
            TestFiles::touch(root + u"/f%1/sub/b.txt"_s.arg(i));
        }
        return;
    // Each pass appends "/d" and creates x.txt in it, so the innermost folder lies 120 levels
    // below root and removal must handle a long chain of nested folders.
    case Shape::deep: {
        QString folder = root;
        for (int i = 0; i < 120; ++i) {
            folder += u"/d"_s;
            TestFiles::touch(folder + u"/x.txt"_s);
        }
        return;
    }
    // Links pointing out of the tree to a folder and to kept.txt, a dangling relative link, a FIFO
    // and an empty folder chain; the caller then checks that kept.txt still reads "kept", which
    // would fail if a link were followed.
    case Shape::mixed:
        TestFiles::touch(root + u"/a/b/c.txt"_s);
        TestFiles::fifo(root + u"/a/pipe"_s);
        QVERIFY(QDir().mkpath(root + u"/empty/inner"_s));
        QVERIFY(QFile::link(outside, root + u"/a/to-outside"_s));
        QVERIFY(QFile::link(outside + u"/kept.txt"_s, root + u"/to-file"_s));
        QVERIFY(QFile::link(u"nowhere"_s, root + u"/a/b/dangling"_s));
        return;
    }
}

// strerrorname_np gives the symbolic errno name, such as EACCES, so a mismatch shows names rather
// than numbers.
QString described(const QString& path, int error)
{
    return path + u": "_s + QString::fromLatin1(strerrorname_np(error));
}

// Keeps the failures' order, so comparing the lists also checks that order and that no path is
// reported twice.
QStringList described(const QList<FileSystem::RemovalFailure>& failures)
{
    QStringList lines;
    for (const FileSystem::RemovalFailure& failure : failures)
        lines << described(failure.path, failure.error);
    return lines;
}

} // namespace

class RemoveTreeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyShapeGoesWholeAndLinksAreNotFollowed_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::newRow("a file") << Shape::file;
        QTest::newRow("an empty folder") << Shape::emptyFolder;
        QTest::newRow("200 folders, each with a subfolder") << Shape::wide;
        QTest::newRow("120 nested folders") << Shape::deep;
        QTest::newRow("links, a FIFO, empty folders") << Shape::mixed;
    }
    void everyShapeGoesWholeAndLinksAreNotFollowed()
    {
        QFETCH(Shape, shape);
        QTemporaryDir dir;
        const QString outside = dir.filePath(u"outside"_s);
        QVERIFY(QDir().mkpath(outside));
        TestFiles::write(outside + u"/kept.txt"_s, "kept");
        const QString root = dir.filePath(u"root"_s);
        make(shape, root, outside);
        // Comparing against an empty list rather than calling isEmpty puts any unexpected failures
        // into the test log.
        QCOMPARE(described(FileSystem::removeTree(root)), QStringList());
        QVERIFY(!FileSystem::exists(root));
        QCOMPARE(TestFiles::read(outside + u"/kept.txt"_s), QByteArray("kept"));
    }

    // A folder whose entries cannot go keeps them and itself; everything else goes.
    void aFailureLeavesOnlyWhatCannotGo()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(u"root"_s);
        for (int i = 0; i < 20; ++i)
            TestFiles::touch(root + u"/f%1/a/x.txt"_s.arg(i));
        // Closed to its owner but not locked (its group may write), which would keep it by rule.
        const QByteArray closed = QFile::encodeName(root + u"/f7/a"_s);
        // Mode 0575 leaves the owner only read and search on f7/a, so once the tree belongs to
        // nobody, unlinking x.txt fails with EACCES; the group write bit keeps the folder from
        // counting as locked.
        QCOMPARE(chmod(closed.constData(), 0575), 0);
        if (!OtherUser::giveToNobody(dir.path()))
            QSKIP("modes bind only a user who is not root, and only root can become one");
        const std::optional<bool> ok = OtherUser::runAsNobody([&] {
            // The only failure expected is root itself with EACCES: f7 and f7/a are left behind
            // but not named.
            if (described(FileSystem::removeTree(root)) != QStringList{described(root, EACCES)})
                return false;
            const QStringList left = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            // removeCreatedTree, still run as nobody, is then expected to clear what plain removal
            // left, including the closed folder.
            return left == QStringList{u"f7"_s} && FileSystem::exists(root + u"/f7/a/x.txt"_s)
                && FileSystem::removeCreatedTree(root).isEmpty() && !FileSystem::exists(root);
        });
        // Both that the callback gave a result and that the result was true are checked.
        QVERIFY(ok);
        QVERIFY(*ok);
    }

    // A locked item stays wherever it lies in a user's tree, named once, with the folders that
    // hold it; so does one the kernel keeps (immutable). Everything else goes. A tree of the
    // program's own making (a copy it takes back) goes whole, locked copies and all.
    void lockedItemsStayWithTheFoldersThatHoldThem_data()
    {
        QTest::addColumn<QStringList>("locked");
        QTest::addColumn<bool>("immutable");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("a locked file deep inside") << QStringList{u"a/b/locked.txt"_s} << false
                                                   << QStringList{u"a"_s, u"a/b"_s, u"a/b/locked.txt"_s};
        QTest::newRow("two locked files apart") << QStringList{u"a/b/locked.txt"_s, u"top.txt"_s} << false
                                                << QStringList{u"a"_s, u"a/b"_s, u"a/b/locked.txt"_s, u"top.txt"_s};
        QTest::newRow("a locked folder, with what it holds") << QStringList{u"e"_s} << false
                                                             << QStringList{u"e"_s, u"e/inner"_s, u"e/inner/x.txt"_s};
        QTest::newRow("an immutable file") << QStringList{u"a/b/locked.txt"_s} << true
                                           << QStringList{u"a"_s, u"a/b"_s, u"a/b/locked.txt"_s};
        QTest::newRow("an immutable folder") << QStringList{u"e"_s} << true
                                             << QStringList{u"e"_s, u"e/inner"_s, u"e/inner/x.txt"_s};
    }
    void lockedItemsStayWithTheFoldersThatHoldThem()
    {
        QFETCH(QStringList, locked);
        QFETCH(bool, immutable);
        QFETCH(QStringList, left);
        QTemporaryDir dir;
        const QString root = dir.filePath(u"root"_s);
        const QString outside = dir.filePath(u"outside.txt"_s);
        TestFiles::createFiles(root, {{u"a/b/locked.txt"_s, "kept"}, {u"a/b/free.txt"_s}, {u"a/c/free.txt"_s},
                                      {u"top.txt"_s}, {u"e/inner/x.txt"_s}, {u"d/"_s}});
        TestFiles::write(outside, "outside");
        // The locked file outside the tree is reachable only through d/to-locked; since no failure
        // is expected for it and outside.txt still reads "outside", the link is removed and its
        // target is not touched.
        QCOMPARE(ItemAttributes::setLocked(outside, true), 0);
        QVERIFY(QFile::link(outside, root + u"/d/to-locked"_s));
        QStringList expected;
        for (const QString& path : locked) {
            // The immutable flag is tried first, and the test skips when it cannot be set.
            if (immutable && !TestFiles::setImmutable(root + u'/' + path, true))
                QSKIP("the immutable flag needs root and a file system that keeps it");
            if (!immutable)
                QCOMPARE(ItemAttributes::setLocked(root + u'/' + path, true), 0);
            // Each locked item is expected once, with EPERM, in the order listed; the folders that
            // hold it are left but not named.
            expected << described(root + u'/' + path, EPERM);
        }
        // Clears the immutable flag on every exit path, so the temporary folder can be deleted
        // afterwards.
        const auto unflag = qScopeGuard([&] {
            for (const QString& path : locked)
                TestFiles::setImmutable(root + u'/' + path, false);
        });

        QCOMPARE(described(FileSystem::removeTree(root)), expected);
        QStringList found;
        // Hidden and System are included so that links, FIFOs or dot files left behind also show
        // up in the listing.
        for (QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDirIterator::Subdirectories);
             entries.hasNext();)
            found << QDir(root).relativeFilePath(entries.next());
        found.sort();
        QCOMPARE(found, left);
        QCOMPARE(TestFiles::read(outside), QByteArray("outside"));

        // Only locked trees are then cleared with removeCreatedTree; immutable items are left for
        // the guard to unflag.
        if (!immutable) {
            QCOMPARE(described(FileSystem::removeCreatedTree(root)), QStringList());
            QVERIFY(!FileSystem::exists(root));
        }
    }

    // A locked item selected itself is not removed.
    void aLockedTopStays_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("a file") << false;
        QTest::newRow("a folder") << true;
    }
    void aLockedTopStays()
    {
        QFETCH(bool, folder);
        QTemporaryDir dir;
        TestFiles::createFiles(dir.path(), {{folder ? u"kept/inside.txt"_s : u"kept.txt"_s}});
        const QString path = dir.filePath(folder ? u"kept"_s : u"kept.txt"_s);
        QCOMPARE(ItemAttributes::setLocked(path, true), 0);
        // The top itself is named with EPERM, and for a folder, inside.txt survives as well, so a
        // locked top is not entered.
        QCOMPARE(described(FileSystem::removeTree(path)), QStringList{described(path, EPERM)});
        QVERIFY(FileSystem::exists(folder ? path + u"/inside.txt"_s : path));
        QVERIFY(FileSystem::removeCreatedTree(path).isEmpty());
        QVERIFY(!FileSystem::exists(path));
    }

    void aCancelledRemovalStopsAndKeepsTheTop()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(u"root"_s);
        make(Shape::wide, root, dir.filePath(u"outside"_s));
        const std::atomic<bool> cancelled{true};
        // The flag is set before the call, so root is kept and is the only failure, reported as
        // ECANCELED; a second call without the flag removes the whole tree.
        QCOMPARE(described(FileSystem::removeTree(root, &cancelled)), QStringList{described(root, ECANCELED)});
        QVERIFY(FileSystem::exists(root));
        QVERIFY(FileSystem::removeTree(root).isEmpty());
        QVERIFY(!FileSystem::exists(root));
    }

    // A tmpfs, a bind mount of a folder on the tree's own device and a bind-mounted file stay
    // whole with what they show; the rest of the tree goes, and each mount point is named once.
    void mountsInsideAreLeftWithWhatTheyShow_data()
    {
        QTest::addColumn<bool>("created");
        QTest::newRow("a tree of the user's") << false;
        QTest::newRow("a tree this program made") << true;
    }
    void mountsInsideAreLeftWithWhatTheyShow()
    {
        QFETCH(bool, created);
        QTemporaryDir dir;
        const QString root = dir.filePath(u"root"_s);
        const MountsInTree tree(root);
        if (!tree.mounted())
            QSKIP("mounting needs root");
        // The data row picks which removal runs, and both are expected to stop at the mounts in
        // the same way.
        const QList<FileSystem::RemovalFailure> failures = created ? FileSystem::removeCreatedTree(root) : FileSystem::removeTree(root);
        QVERIFY(tree.onlyMountsLeft());
        QStringList expected;
        // Each mount point is expected once, with EBUSY, in the order mountPoints returns them.
        for (const QString& mountPoint : tree.mountPoints())
            expected << described(mountPoint, EBUSY);
        QCOMPARE(described(failures), expected);
    }

    // A mount point selected itself is a mount of its own: nothing in it is removed.
    void aMountPointItselfIsNotEntered()
    {
        ScratchVolume volume(u"1m"_s);
        if (!volume.mounted())
            QSKIP("a tmpfs can only be mounted as root");
        TestFiles::createFiles(volume.path(), {{u"sub/inside.txt"_s, "inside"}});
        // With the tmpfs root itself as the top, the only failure is that path with EBUSY, and the
        // file inside is read back unchanged.
        QCOMPARE(described(FileSystem::removeTree(volume.path())), QStringList{described(volume.path(), EBUSY)});
        QCOMPARE(TestFiles::read(volume.path() + u"/sub/inside.txt"_s), QByteArray("inside"));
    }
};

PELMORA_SERVICE_TEST_MAIN(RemoveTreeTest)
#include "tst_removetree.moc"
