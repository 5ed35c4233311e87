#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/FolderListing.h"
#include "platform/ItemAttributes.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Whether a listing of the folder marks `name` hidden, as every view reads it.
bool listedHidden(const QString& folder, const QString& name)
{
    FolderListing listing(folder);
    FolderListing::Entry entry;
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
        QVERIFY(!ItemAttributes::isHidden(item));

        QCOMPARE(ItemAttributes::setHidden(item, true), 0);
        QVERIFY(ItemAttributes::isHidden(item));
        QVERIFY(listedHidden(dir.path(), u"relatório.txt"_s));
        QCOMPARE(TestFiles::read(dir.filePath(u".hidden"_s)), QByteArray("outro\nmais um\nrelatório.txt\n"));
        QCOMPARE(ItemAttributes::setHidden(item, true), 0);
        QCOMPARE(TestFiles::read(dir.filePath(u".hidden"_s)), QByteArray("outro\nmais um\nrelatório.txt\n"));

        QCOMPARE(ItemAttributes::setHidden(item, false), 0);
        QVERIFY(!ItemAttributes::isHidden(item));
        QVERIFY(!listedHidden(dir.path(), u"relatório.txt"_s));
        QCOMPARE(TestFiles::read(dir.filePath(u".hidden"_s)), QByteArray("outro\nmais um\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    }

    void aDotNameIsHiddenWithoutAList()
    {
        QTemporaryDir dir;
        TestFiles::touch(dir.filePath(u".config"_s));
        QVERIFY(ItemAttributes::isHidden(dir.filePath(u".config"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u".hidden"_s)));
    }

    void unusableListsAndNamesAreRefused_data()
    {
        QTest::addColumn<QString>("hiddenFile");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::newRow(".hidden is a link to a file") << u"link"_s << u"item"_s << ELOOP;
        QTest::newRow(".hidden is a folder") << u"folder"_s << u"item"_s << EISDIR;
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

        QCOMPARE(ItemAttributes::setHidden(item, true), error);
        QCOMPARE(TestFiles::read(victim), QByteArray("precious\n"));
        QVERIFY(!ItemAttributes::isHidden(item));
    }

    void lockingClearsWriteBitsAndUnlockingGivesTheOwnerOne()
    {
        QTemporaryDir dir;
        const QString item = dir.filePath(u"item"_s);
        TestFiles::touch(item);
        QVERIFY(::chmod(QFile::encodeName(item).constData(), 0664) == 0);
        QVERIFY(!ItemAttributes::isLocked(item));

        QCOMPARE(ItemAttributes::setLocked(item, true), 0);
        QCOMPARE(modeOf(item), mode_t(0444));
        QVERIFY(ItemAttributes::isLocked(item));

        QCOMPARE(ItemAttributes::setLocked(item, false), 0);
        QCOMPARE(modeOf(item), mode_t(0644));
        QVERIFY(!ItemAttributes::isLocked(item));
    }

    void aLinkIsNeverLockedNorChanged()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"target"_s);
        TestFiles::touch(target);
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
        const QString link = dir.filePath(u"link"_s);
        QCOMPARE(::symlink("target", QFile::encodeName(link).constData()), 0);

        QCOMPARE(ItemAttributes::setLocked(link, true), ENOTSUP);
        QCOMPARE(modeOf(target), mode_t(0644));
        QVERIFY(!ItemAttributes::isLocked(link));
        QCOMPARE(ItemAttributes::setLocked(dir.filePath(u"missing"_s), true), ENOENT);
    }
};

PELMORA_TEST_MAIN(ItemAttributesTest)
#include "tst_itemattributes.moc"
