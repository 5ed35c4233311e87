/*
 * Checks how Volumes picks the volumes a user would see: a table of cases feeds mount-table text
 * to Volumes::userVisible with one user's media folder, and a last case asks the running system.
 * The cases show that root comes first even with an empty table, and that mounts under /media and
 * that user's folder are kept. Other folders, network and memory mounts are left out, escapes are
 * decoded, repeats are merged and broken lines are skipped.
 */
#include "TestEnvironment.h"
#include "platform/Volumes.h"

using namespace Qt::StringLiterals;

namespace {
QByteArray line(const QByteArray& point, const QByteArray& type, const QByteArray& source)
{
    // Builds one line in the /proc/self/mountinfo layout in which only the mount point, type and
    // source vary: line("/", "ext4", "/dev/sda1") gives "36 25 8:17 / / rw,relatime shared:1 -
    // ext4 /dev/sda1 rw".
    return "36 25 8:17 / " + point + " rw,relatime shared:1 - " + type + ' ' + source + " rw\n";
}
} // namespace

class TestVolumes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Decided from the mount table alone, so a network mount is left out before anything could
    // ask it a question it may never answer.
    void userVisibleRule_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QStringList>("expected");
        // Proc and the tmpfs at /dev/shm sit in every case's table and are never expected back.
        const QByteArray base = line("/", "ext4", "/dev/sda1") + line("/proc", "proc", "proc")
            + line("/dev/shm", "tmpfs", "tmpfs");
        QTest::newRow("root only") << base << QStringList{u"/"_s};
        QTest::newRow("empty table") << QByteArray() << QStringList{u"/"_s};
        QTest::newRow("usb stick under /media")
            << base + line("/media/stick", "vfat", "/dev/sdb1") << QStringList{u"/"_s, u"/media/stick"_s};
        QTest::newRow("blank escaped in the mount point")
            << base + line("/run/media/me/My\\040Disk", "ext4", "/dev/sdc1")
            << QStringList{u"/"_s, u"/run/media/me/My Disk"_s};
        QTest::newRow("another user's media") << base + line("/run/media/you/Disk", "ext4", "/dev/sdc1")
                                              << QStringList{u"/"_s};
        QTest::newRow("/mnt itself and a disk below it")
            << base + line("/mnt", "ext4", "/dev/sdd1") + line("/mnt/data", "ext4", "/dev/sdd2")
            << QStringList{u"/"_s, u"/mnt/data"_s};
        QTest::newRow("network and memory mounts") << base + line("/mnt/nfs", "nfs4", "server:/export")
                + line("/media/ram", "tmpfs", "tmpfs") + line("/mnt/share", "cifs", "//server/share")
                                                   << QStringList{u"/"_s};
        QTest::newRow("mounted twice, listed once")
            << base + line("/media/stick", "vfat", "/dev/sdb1") + line("/media/stick", "vfat", "/dev/sdb1")
            << QStringList{u"/"_s, u"/media/stick"_s};
        QTest::newRow("a disk outside the media folders") << base + line("/srv/data", "ext4", "/dev/sde1")
                                                          << QStringList{u"/"_s};
        QTest::newRow("damaged line") << base + "garbage without fields\n" << QStringList{u"/"_s};
    }

    void userVisibleRule()
    {
        QFETCH(QByteArray, table);
        QFETCH(QStringList, expected);
        // Only /run/media/me is given as the media folder, which is why /run/media/you/Disk is
        // dropped.
        QCOMPARE(Volumes::userVisible(table, u"/run/media/me"_s), expected);
    }

    void systemListStartsAtRoot()
    {
        const QStringList volumes = Volumes::mounted();
        QVERIFY(!volumes.isEmpty());
        QCOMPARE(volumes.first(), u"/"_s);
    }
};

PELMORA_TEST_MAIN(TestVolumes)
#include "tst_volumes.moc"
