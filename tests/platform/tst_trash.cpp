/*
 * Checks the trash against the freedesktop trash layout. Trash::moveToTrash should put each item
 * under files/ of the chosen trash, with a matching info/<name>.trashinfo, and Trash::restore
 * should put it back. Each test makes its items in a QTemporaryDir, trashes them, then inspects
 * the trash folders directly through homeTrash and infoOf. Where trash-cli or gio is installed,
 * tests also check that those tools read or share the same entries. Tests that need a second file
 * system or root skip themselves when /dev/shm shares the home's volume or when mounting fails.
 */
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
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString homeTrash()
{
    // Trashed paths are compared literally against this string, for example <data
    // location>/Trash/files/notes.txt, so this must build the home trash path exactly as Trash
    // does for the test's home.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

QByteArray infoOf(const QString& trashed)
{
    // Climbs two parents from <trash>/files/x.txt to reach <trash>, then reads
    // <trash>/info/x.txt.trashinfo. Tests treat an empty result as the info file being absent.
    return TestFiles::read(Paths::parent(Paths::parent(trashed)) + QStringLiteral("/info/") + Paths::fileName(trashed)
                           + QStringLiteral(".trashinfo"));
}

// Runs one of the trash tools with our private home; empty output when it is missing.
QString runTool(const QString& program, const QStringList& arguments, const QString& workingFolder = {},
                const QByteArray& input = {})
{
    QProcess process;
    // An empty folder argument falls back to the current directory, so callers that omit it keep
    // the test's own place.
    process.setWorkingDirectory(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder);
    process.start(program, arguments);
    // A program that cannot start yields an empty string rather than failing the test, so callers
    // check haveTool first.
    if (!process.waitForStarted())
        return {};
    // The input is written and the channel closed before waiting, so a tool that reads an answer
    // from stdin gets end of input instead of waiting for more.
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished();
    // Only standard output is returned, and the tool's exit code is not checked. Callers judge
    // success by the files left behind.
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool haveTool(const QString& program)
{
    // A tool counts as present when it is found on PATH.
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Whether /dev/shm is a file system apart from the test's home.
bool haveSecondVolume()
{
    struct stat shm {};
    struct stat home {};
    // Different st_dev values mean different file systems. If either stat fails the answer is no,
    // so the cross-volume tests skip rather than fail.
    return stat("/dev/shm", &shm) == 0 && stat(Paths::encoded(TestEnvironment::root()).constData(), &home) == 0
        && shm.st_dev != home.st_dev;
}

} // namespace

// Each slot is a Qt Test case. A _data slot feeds rows to the slot of the same name without the
// suffix, which then runs once per row.
class TrashTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Path holds the name's own bytes, percent-encoded: also those that are not UTF-8, which a
    // trash tool decodes back to the very same name.
    void writesAnEncodedInfoFileAndReturnsTheTrashedPath_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("recorded");
        // Each byte outside the kept set appears as %XX of that byte, the blank as %20 and the
        // percent sign itself as %25.
        QTest::newRow("blank, percent and accent") << QByteArray("a b%\xc3\xa9.txt") << QByteArray("a%20b%25%C3%A9.txt");
        // Lone bytes that are not valid UTF-8 must be escaped one by one, not replaced, so a tool
        // reading Path gets the same bytes back.
        QTest::newRow("not UTF-8") << QByteArray("relat\xf3rio \xff.txt") << QByteArray("relat%F3rio%20%FF.txt");
    }
    void writesAnEncodedInfoFileAndReturnsTheTrashedPath()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, recorded);
        QTemporaryDir folder;
        // The on-disk name and the expected trashed name are both built from the row's raw bytes
        // through the same Paths::decoded call.
        const QString item = Paths::child(folder.path(), Paths::decoded(name));
        TestFiles::write(item);

        const Trash::Outcome outcome = Trash::moveToTrash(item);
        QCOMPARE(outcome.error, 0);
        // The trashed entry keeps the item's name, under files/ of the home trash.
        QCOMPARE(outcome.trashed, homeTrash() + QStringLiteral("/files/") + Paths::decoded(name));
        QVERIFY(!FileSystem::exists(item));
        QVERIFY(FileSystem::exists(outcome.trashed));

        const QByteArray info = infoOf(outcome.trashed);
        // Only the folder part is escaped here, with '/' left as is; the row supplies the escaped
        // file name.
        const QByteArray encodedFolder = Paths::encoded(folder.path()).toPercentEncoding("/");
        // The file must begin with exactly the header, the Path line and the DeletionDate key,
        // each ended by a newline.
        QVERIFY(info.startsWith("[Trash Info]\nPath=" + encodedFolder + '/' + recorded + "\nDeletionDate="));
        // The date has the form YYYY-MM-DDThh:mm:ss with no zone and must be the file's last line,
        // ended by its newline.
        QVERIFY(QRegularExpression(QStringLiteral("DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$"))
                    .match(QString::fromLatin1(info))
                    .hasMatch());
        // Restoring first moves the file back, so removeTree can delete it from the temporary
        // folder.
        QCOMPARE(Trash::restore(outcome.trashed, item), 0);
        QVERIFY(FileSystem::removeTree(item).isEmpty()); // QTemporaryDir cannot remove a name that is not UTF-8
    }

    void trashesDanglingLinksAndRefusesMissingItems()
    {
        QTemporaryDir folder;
        const QString link = folder.path() + QStringLiteral("/dangling");
        // The link points at nothing, so anything that follows links finds no item. Trashing must
        // still move the link itself.
        QVERIFY(symlink("/nonexistent/target", Paths::encoded(link).constData()) == 0);
        const Trash::Outcome trashed = Trash::moveToTrash(link);
        QCOMPARE(trashed.error, 0);
        QVERIFY(FileSystem::exists(trashed.trashed));

        // The info folder is listed before and after the failing call. A missing item must give
        // ENOENT, an empty trashed path and no new .trashinfo.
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
        // A new file takes the old place after trashing, so the restore target is occupied.
        TestFiles::write(item, "newer");

        // EEXIST comes back and nothing moves. The newer content stays, and the trashed file and
        // its info file remain for a later restore.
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
        // A literal percent sign before "41" must be escaped as %25, or a tool would read back
        // another character.
        QTest::newRow("percent") << QStringLiteral("50% off %41.txt");
        QTest::newRow("non-ASCII") << QStringLiteral("Relat\u00F3rio \u00C5\u00DF\u65E5.txt");
        QTest::newRow("folder") << QStringLiteral("Fotos 2024");
        // 240 + 8 = 248 characters is past what the trash's files/ folder takes, so the entry's
        // name is shortened while Path keeps it whole.
        QTest::newRow("longer than the trash takes") << QString(240, QLatin1Char('n')) + QStringLiteral(" end.txt");
    }
    void trashCliListsAndRestoresOurItems()
    {
        if (!haveTool(QStringLiteral("trash-list")) || !haveTool(QStringLiteral("trash-restore")))
            QSKIP("trash-cli is not installed");
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString item = folder.path() + QLatin1Char('/') + name;
        // Names ending in .txt become files. The folder row gets a subfolder, so a non-empty tree
        // is trashed.
        if (name.endsWith(QStringLiteral(".txt")))
            TestFiles::write(item, "kept");
        else
            QVERIFY(QDir().mkpath(item + QStringLiteral("/inside")));

        const Trash::Outcome outcome = Trash::moveToTrash(item);
        QCOMPARE(outcome.error, 0);
        // trash-list ends each line with the original path after a space. Matching the full path
        // at the line end shows the tool decoded Path back to the exact name. The listing is
        // printed if no line matches.
        const QStringList listed = runTool(QStringLiteral("trash-list"), {}).split(QLatin1Char('\n'));
        QVERIFY2(std::any_of(listed.cbegin(), listed.cend(), [&](const QString& line) { return line.endsWith(QLatin1Char(' ') + item); }),
                 qPrintable(listed.join(QLatin1Char('\n'))));

        // The answer 0 picks the first listed choice. Because the temporary folder is new, this
        // item is its only entry.
        runTool(QStringLiteral("trash-restore"), {folder.path()}, folder.path(), "0\n");
        QVERIFY(FileSystem::exists(item));
        QVERIFY(!FileSystem::exists(outcome.trashed));
        // The .trashinfo must be gone too, or the trash would keep an entry whose file was
        // restored.
        QVERIFY(infoOf(outcome.trashed).isEmpty());
    }

    void itemsOfTheSameNameTrashedByGioDoNotClash()
    {
        if (!haveTool(QStringLiteral("gio")))
            QSKIP("gio is not installed");
        QTemporaryDir folder;
        const QString item = folder.path() + QStringLiteral("/same name.txt");
        TestFiles::write(item, "by gio");
        // gio runs first, so the home trash already holds "same name.txt" under that exact name
        // when ours arrives.
        QProcess::execute(QStringLiteral("gio"), {QStringLiteral("trash"), item});
        QVERIFY(!FileSystem::exists(item));
        const QString gioTrashed = homeTrash() + QStringLiteral("/files/same name.txt");
        QVERIFY(FileSystem::exists(gioTrashed));

        TestFiles::write(item, "by us");
        const Trash::Outcome outcome = Trash::moveToTrash(item);
        QCOMPARE(outcome.error, 0);
        // Our entry must take another name rather than overwrite gio's, whose content and info
        // file stay intact.
        QVERIFY(outcome.trashed != gioTrashed);
        QFile gioCopy(gioTrashed);
        QVERIFY(gioCopy.open(QIODevice::ReadOnly));
        QCOMPARE(gioCopy.readAll(), QByteArray("by gio"));
        // Both info files record the same original name, so the two entries differ only in their
        // trashed names.
        QVERIFY(infoOf(gioTrashed).contains("same%20name.txt"));
        QVERIFY(infoOf(outcome.trashed).contains("same%20name.txt"));

        QCOMPARE(Trash::restore(outcome.trashed, item), 0);
        QFile ours(item);
        QVERIFY(ours.open(QIODevice::ReadOnly));
        QCOMPARE(ours.readAll(), QByteArray("by us"));
    }

    // The trashed name is shortened to fit beside ".trashinfo", never inside a character and
    // keeping a short extension; Path keeps the whole name, and a second item of that name
    // takes its own entry.
    void aNameTooLongForTheTrashIsShortenedThere_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("kept");
        // Name sizes are 246 + 4 = 250 bytes, 123 × 2 + 4 = 250, 248 + 4 = 252 and 200 + 1 + 50 =
        // 251. The column `kept` is what must survive. For the last row the 51-byte extension is
        // dropped, and only a leading "a" is checked.
        QTest::newRow("ASCII") << QByteArray(246, 'n') + ".txt" << QByteArray(".txt");
        QTest::newRow("two-byte characters at the cut") << QByteArray("\xc3\xa9").repeated(123) + ".txt" << QByteArray(".txt");
        QTest::newRow("not UTF-8") << QByteArray(248, '\xe9') + ".txt" << QByteArray(".txt");
        QTest::newRow("extension too long to keep") << QByteArray(200, 'a') + '.' + QByteArray(50, 'b') << QByteArray("a");
    }
    void aNameTooLongForTheTrashIsShortenedThere()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, kept);
        QTemporaryDir folder;
        const QString item = Paths::child(folder.path(), Paths::decoded(name));
        TestFiles::write(item, "first");
        const Trash::Outcome first = Trash::moveToTrash(item);
        QCOMPARE(first.error, 0);
        TestFiles::write(item, "second");
        // The second item has the same over-long name, so it must get a distinct shortened name
        // beside the first.
        const Trash::Outcome second = Trash::moveToTrash(item);
        QCOMPARE(second.error, 0);
        QVERIFY(first.trashed != second.trashed);

        for (const Trash::Outcome& outcome : {first, second}) {
            // Limits are measured in the name's encoded bytes, not in characters.
            const QByteArray trashedName = Paths::encoded(Paths::fileName(outcome.trashed));
            // 245 bytes plus the 10 bytes of ".trashinfo" make 255, the usual Linux limit for one
            // file name.
            QVERIFY(trashedName.size() <= 245);
            // The first 100 bytes of the original survive, so the shortened name still starts like
            // the item.
            QVERIFY(trashedName.startsWith(name.left(100)));
            QVERIFY(trashedName.contains(kept));
            // For a name that is valid UTF-8, a round trip through QString must return the same
            // bytes. It would not if the cut split a two-byte character.
            if (QString::fromUtf8(name).toUtf8() == name)
                QCOMPARE(QString::fromUtf8(trashedName).toUtf8(), trashedName);
            // Path records the full, unshortened name, escaped as elsewhere.
            QVERIFY(infoOf(outcome.trashed).contains("\nPath=" + Paths::encoded(item).toPercentEncoding("/") + "\n"));
        }
        // The first entry keeps its own content while the second is restored over the emptied
        // place.
        QCOMPARE(TestFiles::read(first.trashed), QByteArray("first"));
        QCOMPARE(Trash::restore(second.trashed, item), 0);
        QCOMPARE(TestFiles::read(item), QByteArray("second"));
        QVERIFY(FileSystem::removeTree(item).isEmpty()); // QTemporaryDir cannot remove a name that is not UTF-8
    }

    // The item really lies where the link points: that volume's trash takes it, and Path
    // names the real place, which is where a trash tool puts it back.
    void anItemInALinkedFolderGoesToTheTrashOfItsRealPlace_data()
    {
        QTest::addColumn<bool>("otherVolume");
        QTest::newRow("the home volume") << false;
        QTest::newRow("another volume") << true;
    }
    void anItemInALinkedFolderGoesToTheTrashOfItsRealPlace()
    {
        QFETCH(bool, otherVolume);
        if (otherVolume && !haveSecondVolume())
            QSKIP("no second file system at /dev/shm");
        struct stat shared {};
        // A shared .Trash at the top of /dev/shm may be used in place of .Trash-<uid>, so the
        // expected path would not hold.
        if (otherVolume && lstat("/dev/shm/.Trash", &shared) == 0)
            QSKIP("/dev/shm has an administrator's .Trash; its layout is not ours to test");
        QTemporaryDir here;
        // For the first row the real folder is made in the default temporary location, and the
        // home trash is expected.
        QTemporaryDir there(otherVolume ? QStringLiteral("/dev/shm/pelmora-trash-XXXXXX") : QString());
        QVERIFY(there.isValid());
        const QString real = there.path() + QStringLiteral("/real folder");
        QVERIFY(QDir().mkpath(real));
        const QString link = here.path() + QStringLiteral("/linked");
        // The link lives in another folder, so the path handed to Trash differs from the real one.
        QVERIFY(QFile::link(real, link));
        TestFiles::write(real + QStringLiteral("/item.txt"), "real");

        const Trash::Outcome outcome = Trash::moveToTrash(link + QStringLiteral("/item.txt"));
        QCOMPARE(outcome.error, 0);
        // On /dev/shm the trash is .Trash-<uid> at that volume's top, for example
        // /dev/shm/.Trash-1000 for uid 1000. Otherwise it is the home trash.
        const QString trash = otherVolume ? QStringLiteral("/dev/shm/.Trash-") + QString::number(getuid()) : homeTrash();
        QCOMPARE(Paths::parent(Paths::parent(outcome.trashed)), trash);
        // On another volume Path is relative to the volume's top, so it starts with the temporary
        // folder's own name. At home it is the absolute real path. In neither case is it the link
        // path.
        const QString recorded = otherVolume ? Paths::fileName(there.path()) + QStringLiteral("/real folder/item.txt")
                                             : real + QStringLiteral("/item.txt");
        QVERIFY2(infoOf(outcome.trashed).contains("\nPath=" + Paths::encoded(recorded).toPercentEncoding("/") + "\n"),
                 infoOf(outcome.trashed).constData());
        // The real folder itself must not gain a .Trash-<uid>.
        QVERIFY(!FileSystem::exists(real + QStringLiteral("/.Trash-") + QString::number(getuid())));
        // Restoring to the link path still lands the file in the real folder, where its content is
        // read back.
        QCOMPARE(Trash::restore(outcome.trashed, link + QStringLiteral("/item.txt")), 0);
        QCOMPARE(TestFiles::read(real + QStringLiteral("/item.txt")), QByteArray("real"));
    }

    // A mount point cannot be moved: trashing one fails and leaves no trash made for it.
    void aMountPointIsRefusedWithoutATrashLeftBehind_data()
    {
        QTest::addColumn<QStringList>("mountArguments");
        QTest::newRow("another file system") << QStringList{QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs")};
        QTest::newRow("a bind mount") << QStringList{QStringLiteral("--bind")};
    }
    void aMountPointIsRefusedWithoutATrashLeftBehind()
    {
        QFETCH(QStringList, mountArguments);
        QTemporaryDir folder;
        const QString source = folder.path() + QStringLiteral("/source");
        const QString mountPoint = folder.path() + QStringLiteral("/mounted");
        QVERIFY(QDir().mkpath(source) && QDir().mkpath(mountPoint));
        // A bind mount needs the source folder before the target. The tmpfs row already names its
        // device.
        if (mountArguments.first() == QLatin1String("--bind"))
            mountArguments.append(source);
        QProcess mount;
        mount.start(QStringLiteral("mount"), mountArguments << mountPoint);
        // Without root the mount fails and the test skips instead of failing.
        if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            QSKIP("cannot mount here (needs root)");
        // The guard unmounts on every way out of the test, including after a failed check, so the
        // temporary folder can be removed.
        const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mountPoint}); });

        // Listing the home trash before and after shows no partial move landed there either.
        const QStringList homeTrashBefore = QDir(homeTrash() + QStringLiteral("/files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const Trash::Outcome outcome = Trash::moveToTrash(mountPoint);
        // EBUSY is expected and no trashed path is returned.
        QCOMPARE(outcome.error, EBUSY);
        QVERIFY(outcome.trashed.isEmpty());
        const QString own = QStringLiteral("/.Trash-") + QString::number(getuid());
        // Neither the parent folder nor the mounted file system may keep a .Trash-<uid> made for
        // the refused attempt.
        QVERIFY(!FileSystem::exists(folder.path() + own));
        QVERIFY(!FileSystem::exists(mountPoint + own));
        QCOMPARE(QDir(homeTrash() + QStringLiteral("/files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), homeTrashBefore);
        QVERIFY(FileSystem::exists(mountPoint));
    }

    // Items of another volume stay on it, in $topdir/.Trash-$uid with a relative Path.
    void itemsOfAnotherVolumeUseThatVolumesTrash()
    {
        if (!haveSecondVolume())
            QSKIP("no second file system at /dev/shm");
        struct stat shared {};
        // A shared .Trash at the volume's top may take the item instead of .Trash-<uid>, so the
        // test skips.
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
        // Path is relative to /dev/shm and escaped, with no leading slash, for example <temporary
        // folder name>/on%20shm.txt.
        const QString relative = Paths::fileName(folder.path()) + QStringLiteral("/on%20shm.txt");
        QVERIFY(infoOf(outcome.trashed).contains("\nPath=" + relative.toUtf8() + "\n"));
        QCOMPARE(Trash::restore(outcome.trashed, item), 0);
        QVERIFY(FileSystem::exists(item));
    }
};

PELMORA_SERVICE_TEST_MAIN(TrashTest)
#include "tst_trash.moc"
