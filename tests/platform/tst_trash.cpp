#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString homeTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

QByteArray infoOf(const QString& trashed)
{
    QFile file(Paths::parent(Paths::parent(trashed)) + QStringLiteral("/info/") + Paths::fileName(trashed)
               + QStringLiteral(".trashinfo"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs one of the trash tools with our private home; empty output when it is missing.
QString runTool(const QString& program, const QStringList& arguments, const QString& workingFolder = {},
                const QByteArray& input = {})
{
    QProcess process;
    process.setWorkingDirectory(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool haveTool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

class TrashTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesAnEncodedInfoFileAndReturnsTheTrashedPath()
    {
        QTemporaryDir folder;
        const QString item = folder.path() + QStringLiteral("/a b%\u00E9.txt");
        TestFiles::write(item);

        const Trash::Outcome outcome = Trash::moveToTrash(item);
        QCOMPARE(outcome.error, 0);
        QCOMPARE(outcome.trashed, homeTrash() + QStringLiteral("/files/a b%\u00E9.txt"));
        QVERIFY(!FileSystem::exists(item));
        QVERIFY(FileSystem::exists(outcome.trashed));

        const QByteArray info = infoOf(outcome.trashed);
        const QByteArray encodedFolder = QUrl::toPercentEncoding(Paths::encoded(folder.path()), "/");
        QVERIFY(info.startsWith("[Trash Info]\nPath=" + encodedFolder + "/a%20b%25%C3%A9.txt\nDeletionDate="));
        QVERIFY(QRegularExpression(QStringLiteral("DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$"))
                    .match(QString::fromLatin1(info))
                    .hasMatch());
        QCOMPARE(Trash::restore(outcome.trashed, item), 0);
    }

    void trashesDanglingLinksAndRefusesMissingItems()
    {
        QTemporaryDir folder;
        const QString link = folder.path() + QStringLiteral("/dangling");
        QVERIFY(symlink("/nonexistent/target", Paths::encoded(link).constData()) == 0);
        const Trash::Outcome trashed = Trash::moveToTrash(link);
        QCOMPARE(trashed.error, 0);
        QVERIFY(FileSystem::exists(trashed.trashed));

        const QStringList infosBefore = QDir(homeTrash() + QStringLiteral("/info")).entryList(QDir::Files);
        const Trash::Outcome missing = Trash::moveToTrash(folder.path() + QStringLiteral("/missing"));
        QCOMPARE(missing.error, ENOENT);
        QVERIFY(missing.trashed.isEmpty());
        QCOMPARE(QDir(homeTrash() + QStringLiteral("/info")).entryList(QDir::Files), infosBefore);
    }

    void restoreNeverReplacesAnOccupiedPlace()
    {
        QTemporaryDir folder;
        const QString item = folder.path() + QStringLiteral("/notes.txt");
        TestFiles::write(item, "trashed");
        const Trash::Outcome outcome = Trash::moveToTrash(item);
        TestFiles::write(item, "newer");

        QCOMPARE(Trash::restore(outcome.trashed, item), EEXIST);
        QFile kept(item);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("newer"));
        QVERIFY(FileSystem::exists(outcome.trashed));
        QVERIFY(!infoOf(outcome.trashed).isEmpty());
    }

    void trashCliListsAndRestoresOurItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("plain.txt");
        QTest::newRow("blanks") << QStringLiteral("two words and more.txt");
        QTest::newRow("percent") << QStringLiteral("50% off %41.txt");
        QTest::newRow("non-ASCII") << QStringLiteral("Relat\u00F3rio \u00C5\u00DF\u65E5.txt");
        QTest::newRow("folder") << QStringLiteral("Fotos 2024");
    }
    void trashCliListsAndRestoresOurItems()
    {
        if (!haveTool(QStringLiteral("trash-list")) || !haveTool(QStringLiteral("trash-restore")))
            QSKIP("trash-cli is not installed");
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString item = folder.path() + QLatin1Char('/') + name;
        if (name.endsWith(QStringLiteral(".txt")))
            TestFiles::write(item, "kept");
        else
            QVERIFY(QDir().mkpath(item + QStringLiteral("/inside")));

        const Trash::Outcome outcome = Trash::moveToTrash(item);
        QCOMPARE(outcome.error, 0);
        const QStringList listed = runTool(QStringLiteral("trash-list"), {}).split(QLatin1Char('\n'));
        QVERIFY2(std::any_of(listed.cbegin(), listed.cend(), [&](const QString& line) { return line.endsWith(QLatin1Char(' ') + item); }),
                 qPrintable(listed.join(QLatin1Char('\n'))));

        runTool(QStringLiteral("trash-restore"), {folder.path()}, folder.path(), "0\n");
        QVERIFY(FileSystem::exists(item));
        QVERIFY(!FileSystem::exists(outcome.trashed));
        QVERIFY(infoOf(outcome.trashed).isEmpty());
    }

    void itemsOfTheSameNameTrashedByGioDoNotClash()
    {
        if (!haveTool(QStringLiteral("gio")))
            QSKIP("gio is not installed");
        QTemporaryDir folder;
        const QString item = folder.path() + QStringLiteral("/same name.txt");
        TestFiles::write(item, "by gio");
        QProcess::execute(QStringLiteral("gio"), {QStringLiteral("trash"), item});
        QVERIFY(!FileSystem::exists(item));
        const QString gioTrashed = homeTrash() + QStringLiteral("/files/same name.txt");
        QVERIFY(FileSystem::exists(gioTrashed));

        TestFiles::write(item, "by us");
        const Trash::Outcome outcome = Trash::moveToTrash(item);
        QCOMPARE(outcome.error, 0);
        QVERIFY(outcome.trashed != gioTrashed);
        QFile gioCopy(gioTrashed);
        QVERIFY(gioCopy.open(QIODevice::ReadOnly));
        QCOMPARE(gioCopy.readAll(), QByteArray("by gio"));
        QVERIFY(infoOf(gioTrashed).contains("same%20name.txt"));
        QVERIFY(infoOf(outcome.trashed).contains("same%20name.txt"));

        QCOMPARE(Trash::restore(outcome.trashed, item), 0);
        QFile ours(item);
        QVERIFY(ours.open(QIODevice::ReadOnly));
        QCOMPARE(ours.readAll(), QByteArray("by us"));
    }

    // Items of another volume stay on it, in $topdir/.Trash-$uid with a relative Path.
    void itemsOfAnotherVolumeUseThatVolumesTrash()
    {
        struct stat shm {};
        struct stat home {};
        if (stat("/dev/shm", &shm) != 0 || stat(Paths::encoded(TestEnvironment::root()).constData(), &home) != 0
            || shm.st_dev == home.st_dev)
            QSKIP("no second file system at /dev/shm");
        struct stat shared {};
        if (lstat("/dev/shm/.Trash", &shared) == 0)
            QSKIP("/dev/shm has an administrator's .Trash; its layout is not ours to test");
        QTemporaryDir folder(QStringLiteral("/dev/shm/pelmora-trash-XXXXXX"));
        QVERIFY(folder.isValid());
        const QString item = folder.path() + QStringLiteral("/on shm.txt");
        TestFiles::write(item);

        const Trash::Outcome outcome = Trash::moveToTrash(item);
        QCOMPARE(outcome.error, 0);
        const QString volumeTrash = QStringLiteral("/dev/shm/.Trash-") + QString::number(getuid());
        QVERIFY(Paths::isSameOrInside(outcome.trashed, volumeTrash + QStringLiteral("/files")));
        const QString relative = Paths::fileName(folder.path()) + QStringLiteral("/on%20shm.txt");
        QVERIFY(infoOf(outcome.trashed).contains("\nPath=" + relative.toUtf8() + "\n"));
        QCOMPARE(Trash::restore(outcome.trashed, item), 0);
        QVERIFY(FileSystem::exists(item));
    }
};

PELMORA_TEST_MAIN(TrashTest)
#include "tst_trash.moc"
