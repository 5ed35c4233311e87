#include "OtherUser.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cerrno>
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
        QCOMPARE(FileSystem::removeTree(root), 0);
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
            if (FileSystem::removeTree(root) != EACCES)
                return false;
            const QStringList left = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            return left == QStringList{u"f7"_s} && FileSystem::exists(root + u"/f7/a/x.txt"_s)
                && FileSystem::removeCreatedTree(root) == 0 && !FileSystem::exists(root);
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
        QCOMPARE(FileSystem::removeTree(root, &cancelled), ECANCELED);
        QVERIFY(FileSystem::exists(root));
        QCOMPARE(FileSystem::removeTree(root), 0);
        QVERIFY(!FileSystem::exists(root));
    }
};

PELMORA_TEST_MAIN(RemoveTreeTest)
#include "tst_removetree.moc"
