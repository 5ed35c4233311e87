/*
 * Tests hiding items through their folder's ".hidden" list and locking items by taking away write
 * bits. Hiding rewrites the list, and the tests check that every other byte, the list's mode and
 * its owner survive, that many items of one folder cost one read and one replacement, that two
 * processes hiding at once lose nothing, and that a lock held on the folder makes a rewrite wait
 * or give up. Refusals come back as one error code per item: EFBIG for lists too large, ELOOP,
 * EISDIR, EINVAL, ENOENT and a busy code of the program's own. Locking tests check that unlocking
 * gives back the write bits taken, or follows the umask when nothing was remembered. Tests that
 * need another user skip unless run as root.
 */
#include "FolderEvents.h"
#include "OtherUser.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/ItemAttributes.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Only the permission bits (07777 masks out the type), so a result compares directly with an octal
// mode such as 0600. lstat reads a link's own mode, not its target's. The result is also 0 when
// lstat fails.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The owner and group of the file at `path`.
std::pair<uid_t, gid_t> ownerOf(const QString& path)
{
    struct stat info {};
    // Both ids come back as -1 when the path cannot be read, so a failed lookup never compares
    // equal to a real owner and group pair.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {uid_t(-1), gid_t(-1)};
    return {info.st_uid, info.st_gid};
}

// Whether a listing of the folder marks `name` hidden, as every view reads it.
bool listedHidden(const QString& folder, const QString& name)
{
    FolderListing listing(folder);
    FolderListing::Entry entry;
    // Reads the listing entry by entry until the name turns up. A name that is not listed at all
    // also gives false, so a missing item looks the same as a shown one.
    while (listing.next(entry)) {
        if (entry.name == name)
            return entry.hidden;
    }
    return false;
}

} // namespace

class ItemAttributesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hidingListsTheNameAndKeepsOtherLines()
    {
        QTemporaryDir dir;
        const QString item = dir.filePath(u"relatório.txt"_s);
        TestFiles::touch(item);
        TestFiles::write(dir.filePath(u".hidden"_s), "outro\nmais um\n");
        // Before any list names it, an item without a leading dot is not hidden.
        QVERIFY(!ItemAttributes::areAllHidden({item}));

        // setHidden returns one error code per item, in the order given; value(0) is the only
        // item's code.
        QCOMPARE(ItemAttributes::setHidden({item}, true).value(0), 0);
        QVERIFY(ItemAttributes::areAllHidden({item}));
        QVERIFY(listedHidden(dir.path(), u"relatório.txt"_s));
        QCOMPARE(TestFiles::read(dir.filePath(u".hidden"_s)), QByteArray("outro\nmais um\nrelatório.txt\n"));
        // Hiding an item that is already listed succeeds and leaves the file byte for byte as it
        // was.
        QCOMPARE(ItemAttributes::setHidden({item}, true).value(0), 0);
        QCOMPARE(TestFiles::read(dir.filePath(u".hidden"_s)), QByteArray("outro\nmais um\nrelatório.txt\n"));

        QCOMPARE(ItemAttributes::setHidden({item}, false).value(0), 0);
        QVERIFY(!ItemAttributes::areAllHidden({item}));
        QVERIFY(!listedHidden(dir.path(), u"relatório.txt"_s));
        QCOMPARE(TestFiles::read(dir.filePath(u".hidden"_s)), QByteArray("outro\nmais um\n"));
        // Only the item and ".hidden" remain, so no other file is left beside the list after the
        // rewrites.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    }

    // What a rewrite of ".hidden" does to the bytes it does not mean to change: nothing.
    void aRewriteKeepsEveryOtherByte_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("hiddenName");
        QTest::addColumn<QByteArray>("afterHiding");
        QTest::addColumn<QByteArray>("afterShowing");
        // Each row gives the list before, the name hidden, the list after hiding it and the list
        // after showing it again. Blank lines are carried over untouched.
        QTest::newRow("blank lines") << QByteArray("a\n\n\nb\n\n") << QByteArray("item")
                                     << QByteArray("a\n\n\nb\n\nitem\n") << QByteArray("a\n\n\nb\n\n");
        // A last line without a line feed gets one before the new name is appended, and keeps it
        // after the name is removed again.
        QTest::newRow("no line feed at the end") << QByteArray("a\nb") << QByteArray("item")
                                                 << QByteArray("a\nb\nitem\n") << QByteArray("a\nb\n");
        // A name already listed is not appended again, so hiding leaves the bytes as they were, a
        // bare last line included.
        QTest::newRow("listed between others, last line bare")
            << QByteArray("a\nitem\nb") << QByteArray("item") << QByteArray("a\nitem\nb") << QByteArray("a\nb");
        QTest::newRow("listed last without a line feed")
            << QByteArray("a\nitem") << QByteArray("item") << QByteArray("a\nitem") << QByteArray("a\n");
        // Showing removes every line that holds the name, here both copies.
        QTest::newRow("listed twice") << QByteArray("item\na\nitem\n") << QByteArray("item")
                                      << QByteArray("item\na\nitem\n") << QByteArray("a\n");
        // "item\r" is not the line "item", so hiding appends a bare "item" line and showing
        // removes only that one, leaving the carriage returns in place.
        QTest::newRow("carriage returns are other bytes")
            << QByteArray("a\r\nitem\r\n") << QByteArray("item") << QByteArray("a\r\nitem\r\nitem\n")
            << QByteArray("a\r\nitem\r\n");
        // Lines and a name made of bytes that are not valid UTF-8 must survive as raw bytes.
        QTest::newRow("names that are not UTF-8") << QByteArray("caf\xe9\n\xff\xfe\n") << QByteArray("r\xe9sum\xe9")
                                                  << QByteArray("caf\xe9\n\xff\xfe\nr\xe9sum\xe9\n")
                                                  << QByteArray("caf\xe9\n\xff\xfe\n");
        QTest::newRow("empty") << QByteArray() << QByteArray("item") << QByteArray("item\n") << QByteArray();
    }
    void aRewriteKeepsEveryOtherByte()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, hiddenName);
        QFETCH(QByteArray, afterHiding);
        QFETCH(QByteArray, afterShowing);
        QTemporaryDir dir;
        const QString list = dir.filePath(u".hidden"_s);
        TestFiles::write(list, before);
        QVERIFY(::chmod(QFile::encodeName(list).constData(), 0600) == 0);
        // The item's name is built from the row's raw bytes, so the file on disk has exactly the
        // name the list is expected to hold.
        const QString item = Paths::child(dir.path(), Paths::decoded(hiddenName));
        TestFiles::touch(item);

        QCOMPARE(ItemAttributes::setHidden({item}, true), QList<int>{0});
        QCOMPARE(TestFiles::read(list), afterHiding);
        QVERIFY(listedHidden(dir.path(), Paths::decoded(hiddenName)));
        QCOMPARE(ItemAttributes::setHidden({item}, false), QList<int>{0});
        QCOMPARE(TestFiles::read(list), afterShowing);
        // The rewrite keeps the 0600 the list was given, rather than making it with a default
        // mode.
        QCOMPARE(modeOf(list), mode_t(0600));
        // Only the list itself matches ".hidden*", so nothing named after it is left behind by the
        // rewrites.
        QCOMPARE(QDir(dir.path()).entryList({u".hidden*"_s}, QDir::AllEntries | QDir::Hidden), QStringList{u".hidden"_s});
        QVERIFY(FileSystem::removeTree(item).isEmpty()); // QTemporaryDir cannot remove a name that is not UTF-8
    }

    // Far past what is read for the hidden set, a rewrite still carries every line over; a name
    // that would land past that part is refused, since listing it there would hide nothing.
    void aHugeListLosesNothing()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(u".hidden"_s);
        QByteArray lines;
        // Each line is "f", seven digits and a line feed, 9 bytes: 5,000,000 lines make 45,000,000
        // bytes, far over the 1 MiB checked next.
        constexpr int kLines = 5'000'000;
        lines.reserve(kLines * 9);
        char line[16];
        for (int n = 0; n < kLines; ++n)
            lines.append(line, std::snprintf(line, sizeof line, "f%07d\n", n));
        QVERIFY(lines.size() > (1 << 20));
        const QByteArray before = "item\n" + lines;
        TestFiles::write(list, before);
        const QString item = dir.filePath(u"item"_s);
        const QString other = dir.filePath(u"other"_s);
        const QString last = dir.filePath(u"f4999999"_s);
        TestFiles::touch(item);
        TestFiles::touch(other);
        TestFiles::touch(last);

        // "item" is the first line, inside the part that is read, so hiding it finds it already
        // listed and succeeds without growing the list.
        QCOMPARE(ItemAttributes::setHidden({item}, true), QList<int>{0});
        // "other" would be appended after some 45 MB, past the part read for the hidden set, so it
        // is refused with EFBIG and the list stays unchanged.
        QCOMPARE(ItemAttributes::setHidden({other}, true), QList<int>{EFBIG});
        QVERIFY(TestFiles::read(list) == before);
        QVERIFY(!ItemAttributes::areAllHidden({other}));

        // Errors are per item: "item" is removed, while f0000007 has no file and gets ENOENT, its
        // line staying in the list.
        QCOMPARE(ItemAttributes::setHidden({item, dir.filePath(u"f0000007"_s)}, false), (QList<int>{0, ENOENT}));
        QVERIFY(TestFiles::read(list) == lines);
        // f4999999 is the very last line, so its removal drops exactly 9 bytes from the end,
        // showing that the rewrite reaches past the part that is read.
        QCOMPARE(ItemAttributes::setHidden({last}, false), QList<int>{0});
        QVERIFY(TestFiles::read(list) == lines.chopped(9));
    }

    // A list too big to hold is refused whole rather than cut.
    void aListTooBigToRewriteIsRefused()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(u".hidden"_s);
        TestFiles::write(list, "a\n");
        // Sparse: nothing of it is written to the disk.
        QVERIFY(::truncate(QFile::encodeName(list).constData(), ItemAttributes::kHiddenRewriteLimit + 1) == 0);
        const QString item = dir.filePath(u"item"_s);
        TestFiles::touch(item);

        // Past kHiddenRewriteLimit the whole list is refused; the unchanged size shows it was not
        // cut to the limit.
        QCOMPARE(ItemAttributes::setHidden({item}, true), QList<int>{EFBIG});
        QFileInfo info(list);
        QCOMPARE(info.size(), ItemAttributes::kHiddenRewriteLimit + 1);
    }

    // However many items of one folder change, its ".hidden" is read once and replaced once.
    void manyItemsOfAFolderAreOneReadAndOneWrite()
    {
        QTemporaryDir dir;
        QTemporaryDir other;
        constexpr int kItems = 50'000;
        QStringList items;
        for (int n = 0; n < kItems; ++n) {
            items.append(dir.filePath(u"item %1"_s.arg(n)));
            const int fd = ::open(QFile::encodeName(items.last()).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        const QString elsewhere = other.filePath(u"elsewhere"_s);
        TestFiles::touch(elsewhere);
        TestFiles::write(dir.filePath(u".hidden"_s), "kept\n");
        // An item of another folder is placed in the middle, so grouping by folder cannot rely on
        // the items coming in order.
        items.insert(kItems / 2, elsewhere);

        // FolderEvents watches the folder, so each open of ".hidden" and each file moved in under
        // that name is counted.
        FolderEvents events(dir.path());
        const QList<int> errors = ItemAttributes::setHidden(items, true);
        events.read();
        QCOMPARE(errors, QList<int>(kItems + 1, 0));
        QVERIFY(!events.overflowed);
        QCOMPARE(events.opened.count(".hidden"), 1);
        // The list is replaced by moving a new file in under its name, and only once for all
        // 50,000 items.
        QCOMPARE(events.movedIn, QList<QByteArray>{".hidden"});
        // "kept" plus one line per item: 50,001 line feeds.
        QCOMPARE(TestFiles::read(dir.filePath(u".hidden"_s)).count('\n'), kItems + 1);
        QVERIFY(ItemAttributes::areAllHidden({elsewhere}));
        QVERIFY(ItemAttributes::areAllHidden({items.constLast()}));
    }

    // Two processes hiding different items of one folder at the same time, one item per
    // rewrite: each rewrites the list from the newest copy, so every item ends up listed.
    void rewritesByTwoProcessesAtOnceLoseNothing()
    {
        QTemporaryDir dir;
        constexpr int kItemsEach = 40;
        QStringList mine;
        QStringList theirs;
        for (int n = 0; n < kItemsEach; ++n) {
            mine.append(dir.filePath(u"mine %1"_s.arg(n)));
            theirs.append(dir.filePath(u"theirs %1"_s.arg(n)));
            TestFiles::touch(mine.last());
            TestFiles::touch(theirs.last());
        }
        // A pipe used as a starting signal: the child blocks on its read end until the parent
        // writes a byte, so both loops start together.
        int start[2];
        QCOMPARE(::pipe(start), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            char go = 0;
            bool ok = ::read(start[0], &go, 1) == 1;
            for (const QString& item : theirs)
                ok = ok && ItemAttributes::setHidden({item}, true).value(0) == 0;
            ::_exit(ok ? 0 : 1);
        }
        ::close(start[0]);
        // Both begin at once.
        QCOMPARE(::write(start[1], "g", 1), ssize_t(1));
        ::close(start[1]);
        bool ok = true;
        for (const QString& item : mine)
            ok = ok && ItemAttributes::setHidden({item}, true).value(0) == 0;
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(ok);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        const QList<QByteArray> listed = TestFiles::read(dir.filePath(u".hidden"_s)).split('\n');
        for (const QString& item : mine + theirs)
            QVERIFY2(listed.contains(QFile::encodeName(QFileInfo(item).fileName())), qPrintable(item));
        // The list ends with a line feed, so splitting gives one empty last part beside the 80
        // names: 81 parts, and no name listed twice.
        QCOMPARE(listed.size(), 2 * kItemsEach + 1);
    }

    // Another writer that keeps the folder's list locked for seconds: the rewrite gives up
    // with the program's own code, which says who is in the way, and changes nothing.
    void aListKeptLockedByAnotherWriterIsRefusedWithItsOwnCode()
    {
        QTemporaryDir dir;
        const QString item = dir.filePath(u"item"_s);
        TestFiles::touch(item);
        // The rewrite locks the folder itself, so taking flock on a descriptor of the folder
        // stands in for another writer.
        const int other = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(other >= 0);
        // LOCK_NB makes the test fail at once rather than hang if the lock were somehow already
        // taken.
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
        const QList<int> errors = ItemAttributes::setHidden({item}, true);
        ::close(other);
        QCOMPARE(errors, QList<int>{ItemAttributes::kHiddenListBusy});
        // The refused rewrite does not even create the list.
        QVERIFY(!QFileInfo::exists(dir.filePath(u".hidden"_s)));
    }

    // A rewrite waiting on one folder's lock, as one stuck on a volume that stopped answering
    // waits, keeps no other folder's rewrite waiting.
    void aRewriteWaitingOnOneFolderHoldsNoOther()
    {
        QTemporaryDir dir;
        TestFiles::createFiles(dir.path(), {{u"held/a.txt"_s}, {u"free/b.txt"_s}});
        // Another program's rewrite of the first folder's list, under way.
        const int held = ::open(QFile::encodeName(dir.filePath(u"held"_s)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(held >= 0);
        // A blocking lock held until the descriptor is closed below; the first rewrite must wait
        // on it.
        QCOMPARE(::flock(held, LOCK_EX), 0);
        std::atomic<bool> waitingEnded{false};
        QList<int> waitingResult;
        std::thread waiting([&] {
            waitingResult = ItemAttributes::setHidden({dir.filePath(u"held/a.txt"_s)}, true);
            waitingEnded = true;
        });
        // Time for the first rewrite to be waiting on its folder.
        QThread::msleep(200);
        QVERIFY(!waitingEnded);
        // This rewrite, of a different folder, has to finish while the first is still waiting.
        QCOMPARE(ItemAttributes::setHidden({dir.filePath(u"free/b.txt"_s)}, true), QList<int>{0});
        QVERIFY2(!waitingEnded, "the other folder's rewrite waited for the held one to give up");
        ::close(held);
        waiting.join();
        // Once the lock is released by closing the descriptor, the waiting rewrite goes on and
        // succeeds.
        QCOMPARE(waitingResult, QList<int>{0});
        QVERIFY(ItemAttributes::areAllHidden({dir.filePath(u"held/a.txt"_s), dir.filePath(u"free/b.txt"_s)}));
    }

    // Root hiding an item in another user's folder leaves that user's list theirs; that user,
    // who may not give a file away, still rewrites a list root made in their folder.
    void aRewriteKeepsTheListsOwner()
    {
        QTemporaryDir dir;
        const QString item = dir.filePath(u"item"_s);
        const QString other = dir.filePath(u"other"_s);
        const QString list = dir.filePath(u".hidden"_s);
        TestFiles::touch(item);
        TestFiles::touch(other);
        TestFiles::write(list, "kept\n");
        QVERIFY(::chmod(QFile::encodeName(list).constData(), 0640) == 0);
        // The folder and its entries, the list included, are given to nobody; this needs root, so
        // the test skips otherwise.
        if (!OtherUser::giveToNobody(dir.path()))
            QSKIP("giving files to another user needs root");
        const passwd* nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        const std::pair<uid_t, gid_t> owner{nobody->pw_uid, nobody->pw_gid};

        // Run as root: the rewritten list must still belong to nobody and keep its 0640.
        QCOMPARE(ItemAttributes::setHidden({item}, true).value(0), 0);
        QCOMPARE(TestFiles::read(list), QByteArray("kept\nitem\n"));
        QCOMPARE(ownerOf(list), owner);
        QCOMPARE(modeOf(list), mode_t(0640));

        // Now the list belongs to root with mode 0644; nobody owns the folder but cannot write the
        // list itself, and still has to be able to rewrite it.
        QVERIFY(::lchown(QFile::encodeName(list).constData(), 0, 0) == 0);
        QVERIFY(::chmod(QFile::encodeName(list).constData(), 0644) == 0);
        QCOMPARE(OtherUser::runAsNobody([&] { return ItemAttributes::setHidden({other}, true).value(0) == 0; }),
                 std::optional<bool>(true));
        QCOMPARE(TestFiles::read(list), QByteArray("kept\nitem\nother\n"));
        // Only the user is checked: nobody, who cannot give a file to root, ends up owning the new
        // list.
        QCOMPARE(ownerOf(list).first, owner.first);
    }

    void aDotNameIsHiddenWithoutAList()
    {
        QTemporaryDir dir;
        TestFiles::touch(dir.filePath(u".config"_s));
        // A name with a leading dot counts as hidden without any list, and asking creates no list.
        QVERIFY(ItemAttributes::areAllHidden({dir.filePath(u".config"_s)}));
        QVERIFY(!QFile::exists(dir.filePath(u".hidden"_s)));
    }

    void unusableListsAndNamesAreRefused_data()
    {
        QTest::addColumn<QString>("hiddenFile");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        // With ".hidden" a link, the rewrite refuses with ELOOP rather than following it, so the
        // file it points to stays as it was.
        QTest::newRow(".hidden is a link to a file") << u"link"_s << u"item"_s << ELOOP;
        QTest::newRow(".hidden is a folder") << u"folder"_s << u"item"_s << EISDIR;
        // A name holding a line feed cannot be written as one line of the list, so it is refused
        // with EINVAL.
        QTest::newRow("a name with a line feed") << QString() << u"two\nlines"_s << EINVAL;
        QTest::newRow("a missing item") << QString() << u"missing"_s << ENOENT;
    }
    void unusableListsAndNamesAreRefused()
    {
        QFETCH(QString, hiddenFile);
        QFETCH(QString, name);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString victim = dir.filePath(u"victim"_s);
        TestFiles::write(victim, "precious\n");
        if (hiddenFile == u"link"_s)
            QCOMPARE(::symlink("victim", QFile::encodeName(dir.filePath(u".hidden"_s)).constData()), 0);
        else if (hiddenFile == u"folder"_s)
            QVERIFY(QDir(dir.path()).mkdir(u".hidden"_s));
        const QString item = dir.filePath(name);
        if (name != u"missing"_s)
            TestFiles::touch(item);

        QCOMPARE(ItemAttributes::setHidden({item}, true).value(0), error);
        // In every row the file a link would lead to is left untouched.
        QCOMPARE(TestFiles::read(victim), QByteArray("precious\n"));
        QVERIFY(!ItemAttributes::areAllHidden({item}));
    }

    void lockingAndUnlockingGivesTheModeBack_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("mode");
        QTest::newRow("file 664") << false << 0664;
        QTest::newRow("file 644") << false << 0644;
        QTest::newRow("file 600") << false << 0600;
        QTest::newRow("folder 775") << true << 0775;
    }
    // Unlocking gives back exactly the write bits the lock took, also after a second lock of
    // the locked item, which has nothing left to take.
    void lockingAndUnlockingGivesTheModeBack()
    {
        QFETCH(bool, folder);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString item = dir.filePath(u"item"_s);
        if (folder)
            QVERIFY(QDir(dir.path()).mkdir(u"item"_s));
        else
            TestFiles::touch(item);
        // chmod sets the exact mode, with no umask applied, so each row starts from its own bits.
        QVERIFY(::chmod(QFile::encodeName(item).constData(), mode_t(mode)) == 0);
        QVERIFY(!ItemAttributes::isLocked(item));
        QCOMPARE(ItemAttributes::lockRefusal(item), 0);

        QCOMPARE(ItemAttributes::setLocked(item, true), 0);
        // The lock clears all three write bits: 0664 becomes 0444, 0775 becomes 0555.
        QCOMPARE(modeOf(item), mode_t(mode & ~0222));
        QVERIFY(ItemAttributes::isLocked(item));
        // lockRefusal reports EPERM while the item is locked and 0 once it is not.
        QCOMPARE(ItemAttributes::lockRefusal(item), EPERM);
        QCOMPARE(ItemAttributes::setLocked(item, true), 0);

        QCOMPARE(ItemAttributes::setLocked(item, false), 0);
        // The full starting mode comes back, group and other write bits included.
        QCOMPARE(modeOf(item), mode_t(mode));
        QVERIFY(!ItemAttributes::isLocked(item));
        QCOMPARE(ItemAttributes::lockRefusal(item), 0);
    }

    void unlockingWhatNoLockRememberedFollowsTheUmask_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("unlocked");
        // The item is 0444 with nothing remembered, so unlocking adds the write bits the umask
        // allows: 022 gives 0644 and 002 gives 0664.
        QTest::newRow("umask 022") << 022 << 0644;
        QTest::newRow("umask 002") << 002 << 0664;
        // A umask of 0222 would allow no write bit at all, yet the owner's is added anyway: 0444
        // becomes 0644.
        QTest::newRow("umask 222 still gives the owner") << 0222 << 0644;
    }
    // An item made read-only by other means, or locked where extended attributes are not kept.
    void unlockingWhatNoLockRememberedFollowsTheUmask()
    {
        QFETCH(int, umask);
        QFETCH(int, unlocked);
        QTemporaryDir dir;
        const QString item = dir.filePath(u"item"_s);
        TestFiles::touch(item);
        QVERIFY(::chmod(QFile::encodeName(item).constData(), 0444) == 0);
        // An item read-only by plain chmod already counts as locked.
        QVERIFY(ItemAttributes::isLocked(item));

        // The umask belongs to the whole process, so it is set only around the call and put back
        // before any check can end the test.
        const mode_t before = ::umask(mode_t(umask));
        const int error = ItemAttributes::setLocked(item, false);
        ::umask(before);
        QCOMPARE(error, 0);
        QCOMPARE(modeOf(item), mode_t(unlocked));
    }

    void aLinkIsNeverLockedNorChanged()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"target"_s);
        TestFiles::touch(target);
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
        const QString link = dir.filePath(u"link"_s);
        QCOMPARE(::symlink("target", QFile::encodeName(link).constData()), 0);

        // A link is refused with ENOTSUP and its target's mode stays 0644; a missing path gives
        // ENOENT.
        QCOMPARE(ItemAttributes::setLocked(link, true), ENOTSUP);
        QCOMPARE(modeOf(target), mode_t(0644));
        QVERIFY(!ItemAttributes::isLocked(link));
        QCOMPARE(ItemAttributes::setLocked(dir.filePath(u"missing"_s), true), ENOENT);
    }
};

PELMORA_SERVICE_TEST_MAIN(ItemAttributesTest)
#include "tst_itemattributes.moc"
