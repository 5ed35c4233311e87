#include "OtherUser.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "model/SingleFolderLift.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QDir>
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

    // Every name counts, whatever its bytes: a second entry keeps the folder as extracted, and
    // a folder with such a name is lifted like any other.
    void namesThatAreNotUtf8()
    {
        QFETCH(QList<QByteArray>, entries);
        QFETCH(QList<QByteArray>, expected);
        QTemporaryDir dir;
        const QString dest = dir.filePath(QStringLiteral("pacote"));
        QVERIFY(QDir().mkpath(dest));
        for (const QByteArray& entry : entries)
            make(dest, entry);

        const SingleFolderLift::Result result = SingleFolderLift::apply(dest);
        QCOMPARE(result.folder, dest);
        QVERIFY(!result.failure);
        QCOMPARE(names(dest), expected);
        QCOMPARE(names(dir.path()), QList<QByteArray>{"pacote"});
        // QTemporaryDir cannot remove names that are not UTF-8.
        QCOMPARE(FileSystem::removeTree(dest), 0);
    }

    // Part of the extraction folder will not go (a leftover this user may not remove): the
    // lifted folder goes back into it, in sight, and the failure is reported.
    void failedRemovalPutsTheContentBack()
    {
        QTemporaryDir dir;
        const QString dest = dir.filePath(QStringLiteral("pacote"));
        TestFiles::touch(dest + QStringLiteral("/fotos/a.jpg"));
        if (!OtherUser::giveToNobody(dir.path()))
            QSKIP("modes bind only a user who is not root, and only root can become one");
        // Root's, so nobody cannot empty it.
        TestFiles::touch(dest + QStringLiteral("/__MACOSX/._a.jpg"));
        const std::optional<bool> ok = OtherUser::runAsNobody([&] {
            const SingleFolderLift::Result result = SingleFolderLift::apply(dest);
            return result.folder == dest && result.failure && result.failure->path == dest && result.failure->code == EACCES
                && FileSystem::exists(dest + QStringLiteral("/fotos/a.jpg")) && names(dir.path()) == QList<QByteArray>{"pacote"};
        });
        QVERIFY(ok);
        QVERIFY(*ok);
    }
};

PELMORA_TEST_MAIN(SingleFolderLiftTest)
#include "tst_singlefolderlift.moc"
