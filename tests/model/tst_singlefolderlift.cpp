#include "OtherUser.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "model/SingleFolderLift.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The names in `folder`, as bytes: QDir would leave out those that are not UTF-8.
QList<QByteArray> names(const QString& folder)
{
    QList<QByteArray> list;
    const QByteArray bytes = Paths::encoded(folder);
    if (DIR* listing = opendir(bytes.constData())) {
        while (const dirent* entry = readdir(listing)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                list << name;
        }
        closedir(listing);
    }
    std::sort(list.begin(), list.end());
    return list;
}

// Makes a file or, for a name ending in "/", a folder at these bytes below `folder`.
void make(const QString& folder, const QByteArray& name)
{
    const QByteArray path = Paths::encoded(folder) + '/' + name;
    if (name.endsWith('/')) {
        QCOMPARE(mkdir(path.constData(), 0755), 0);
        return;
    }
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    close(fd);
}

} // namespace

// The hidden folder an extraction was staged in, beside where it goes.
QString stagingIn(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral(".orvane-extract-1"));
}

class SingleFolderLiftTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesThatAreNotUtf8_data()
    {
        QTest::addColumn<QList<QByteArray>>("entries");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::newRow("a file beside one folder") << QList<QByteArray>{"fotos/", "\xff\xfe.txt"}
                                                  << QList<QByteArray>{"fotos", "\xff\xfe.txt"};
        QTest::newRow("the single folder") << QList<QByteArray>{"f\xf4tos/", "f\xf4tos/a.jpg", ".DS_Store"}
                                           << QList<QByteArray>{"a.jpg"};
    }

    // Every name counts, whatever its bytes: a second entry keeps the content as extracted, and
    // a folder with such a name is lifted like any other. Nothing is left in hiding.
    void namesThatAreNotUtf8()
    {
        QFETCH(QList<QByteArray>, entries);
        QFETCH(QList<QByteArray>, expected);
        QTemporaryDir dir;
        const QString staging = stagingIn(dir);
        QVERIFY(QDir().mkpath(staging));
        for (const QByteArray& entry : entries)
            make(staging, entry);

        const QString dest = dir.filePath(QStringLiteral("pacote"));
        const SingleFolderLift::Result result = SingleFolderLift::apply(staging, QStringLiteral("pacote"));
        QCOMPARE(result.folder, dest);
        QVERIFY(!result.failure);
        QCOMPARE(names(dest), expected);
        QCOMPARE(names(dir.path()), QList<QByteArray>{"pacote"});
        // QTemporaryDir cannot remove names that are not UTF-8.
        QVERIFY(TestFiles::onWorker([&] { return FileSystem::removeTree(dest); }).isEmpty());
    }

    // The name is chosen when the content moves, so one taken by then is left alone.
    void takenNameIsLeftAlone_data()
    {
        QTest::addColumn<QList<QByteArray>>("entries");
        QTest::newRow("lifted") << QList<QByteArray>{"fotos/", "fotos/a.jpg"};
        QTest::newRow("as extracted") << QList<QByteArray>{"a.jpg"};
    }

    void takenNameIsLeftAlone()
    {
        QFETCH(QList<QByteArray>, entries);
        QTemporaryDir dir;
        const QString staging = stagingIn(dir);
        QVERIFY(QDir().mkpath(staging));
        for (const QByteArray& entry : entries)
            make(staging, entry);
        TestFiles::write(dir.filePath(QStringLiteral("pacote")), "someone else's");

        const SingleFolderLift::Result result = SingleFolderLift::apply(staging, QStringLiteral("pacote"));
        QCOMPARE(result.folder, dir.filePath(QStringLiteral("pacote (2)")));
        QVERIFY(!result.failure);
        QCOMPARE(names(result.folder), QList<QByteArray>{"a.jpg"});
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("pacote"))), QByteArray("someone else's"));
        QCOMPARE(names(dir.path()), (QList<QByteArray>{"pacote", "pacote (2)"}));
    }

    // A leftover beside the lifted folder that this user may not remove stays in the hidden
    // staging folder; the content is in its place all the same.
    void leftoverThatWillNotGoStaysHidden()
    {
        QTemporaryDir dir;
        const QString staging = stagingIn(dir);
        TestFiles::touch(staging + QStringLiteral("/fotos/a.jpg"));
        if (!OtherUser::giveToNobody(dir.path()))
            QSKIP("modes bind only a user who is not root, and only root can become one");
        // Root's, so nobody cannot empty it.
        TestFiles::touch(staging + QStringLiteral("/__MACOSX/._a.jpg"));
        const QString dest = dir.filePath(QStringLiteral("pacote"));
        const std::optional<bool> ok = OtherUser::runAsNobody([&] {
            const SingleFolderLift::Result result = SingleFolderLift::apply(staging, QStringLiteral("pacote"));
            return result.folder == dest && !result.failure && TestFiles::exists(dest + QStringLiteral("/a.jpg"))
                && names(dir.path()) == QList<QByteArray>{".orvane-extract-1", "pacote"};
        });
        QVERIFY(ok);
        QVERIFY(*ok);
    }

    // A single top folder without write permission cannot be moved out of the staging folder
    // by its owner: the content goes in as extracted instead of staying hidden.
    void folderThatCannotMoveGoesAsExtracted()
    {
        QTemporaryDir dir;
        const QString staging = stagingIn(dir);
        TestFiles::touch(staging + QStringLiteral("/fotos/a.jpg"));
        if (!OtherUser::giveToNobody(dir.path()))
            QSKIP("modes bind only a user who is not root, and only root can become one");
        QCOMPARE(chmod(QFile::encodeName(staging + QStringLiteral("/fotos")).constData(), 0555), 0);
        const QString dest = dir.filePath(QStringLiteral("pacote"));
        const std::optional<bool> ok = OtherUser::runAsNobody([&] {
            const SingleFolderLift::Result result = SingleFolderLift::apply(staging, QStringLiteral("pacote"));
            return result.folder == dest && !result.failure && TestFiles::exists(dest + QStringLiteral("/fotos/a.jpg"))
                && names(dir.path()) == QList<QByteArray>{"pacote"};
        });
        QVERIFY(ok);
        QVERIFY(*ok);
    }
};

PELMORA_SERVICE_TEST_MAIN(SingleFolderLiftTest)
#include "tst_singlefolderlift.moc"
