#include "MountsInTree.h"
#include "OtherUser.h"
#include "ScratchVolume.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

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
    case Shape::deep: {
        QString folder = root;
        for (int i = 0; i < 120; ++i) {
            folder += u"/d"_s;
            TestFiles::touch(folder + u"/x.txt"_s);
        }
        return;
    }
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

QString described(const QString& path, int error)
{
    return path + u": "_s + QString::fromLatin1(strerrorname_np(error));
}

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
        const QByteArray locked = QFile::encodeName(root + u"/f7/a"_s);
        QCOMPARE(chmod(locked.constData(), 0555), 0);
        if (!OtherUser::giveToNobody(dir.path()))
            QSKIP("modes bind only a user who is not root, and only root can become one");
        const std::optional<bool> ok = OtherUser::runAsNobody([&] {
            if (described(FileSystem::removeTree(root)) != QStringList{described(root, EACCES)})
                return false;
            const QStringList left = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            return left == QStringList{u"f7"_s} && FileSystem::exists(root + u"/f7/a/x.txt"_s)
                && FileSystem::removeCreatedTree(root).isEmpty() && !FileSystem::exists(root);
        });
        QVERIFY(ok);
        QVERIFY(*ok);
    }

    void aCancelledRemovalStopsAndKeepsTheTop()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(u"root"_s);
        make(Shape::wide, root, dir.filePath(u"outside"_s));
        const std::atomic<bool> cancelled{true};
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
        const QList<FileSystem::RemovalFailure> failures = created ? FileSystem::removeCreatedTree(root) : FileSystem::removeTree(root);
        QVERIFY(tree.onlyMountsLeft());
        QStringList expected;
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
        QCOMPARE(described(FileSystem::removeTree(volume.path())), QStringList{described(volume.path(), EBUSY)});
        QCOMPARE(TestFiles::read(volume.path() + u"/sub/inside.txt"_s), QByteArray("inside"));
    }
};

PELMORA_SERVICE_TEST_MAIN(RemoveTreeTest)
#include "tst_removetree.moc"
