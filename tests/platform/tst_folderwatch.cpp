#include "TestEnvironment.h"
#include "platform/FolderWatch.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class FolderWatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void watchesOfOneFolderShareItsDescriptor()
    {
        QTemporaryDir dir;
        int first = 0;
        int second = 0;
        auto one = FolderWatch::start(dir.path(), [&] { ++first; });
        auto other = FolderWatch::start(dir.path(), [&] { ++second; });
        QVERIFY(one && other);
        // Dropping one watch must not remove the kernel's watch the other still uses.
        one.reset();
        QVERIFY(QFile(dir.filePath(u"a"_s)).open(QIODevice::WriteOnly));
        QTRY_COMPARE(second, 1);
        QCOMPARE(first, 0);
    }

    void aMissingFolderIsNotWatched()
    {
        QTemporaryDir dir;
        QVERIFY(!FolderWatch::start(dir.filePath(u"missing"_s), [] {}));
        QVERIFY(QFile(dir.filePath(u"file"_s)).open(QIODevice::WriteOnly));
        QVERIFY(!FolderWatch::start(dir.filePath(u"file"_s), [] {}));
    }

    // When the kernel's event queue overflows, events of any folder may be lost, so every
    // watch is told.
    void anOverflowReachesEveryWatch()
    {
        QFile limitFile(u"/proc/sys/fs/inotify/max_queued_events"_s);
        QVERIFY(limitFile.open(QIODevice::ReadOnly));
        const int limit = limitFile.readAll().trimmed().toInt();
        if (limit <= 0 || limit > 50000)
            QSKIP("the event queue is too long to overflow quickly here");
        QTemporaryDir busy;
        QTemporaryDir quiet;
        int busyCalls = 0;
        int quietCalls = 0;
        auto busyWatch = FolderWatch::start(busy.path(), [&] { ++busyCalls; });
        auto quietWatch = FolderWatch::start(quiet.path(), [&] { ++quietCalls; });
        const QByteArray base = QFile::encodeName(busy.path()) + "/f";
        for (int i = 0; i <= limit; ++i) {
            const int fd = ::open((base + QByteArray::number(i)).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        QTRY_VERIFY(quietCalls > 0);
        QVERIFY(busyCalls > 0);
    }
};

PELMORA_TEST_MAIN(FolderWatchTest)
#include "tst_folderwatch.moc"
