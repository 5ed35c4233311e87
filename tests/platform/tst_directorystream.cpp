/*
 * Tests DirectoryStream, which reads a folder's names as raw bytes through dirent entries, over
 * one temporary folder that is emptied and remade after every test. It checks that . and .. are
 * left out, that a descriptor handed in is closed only when taken over, and that a failed opening
 * reports its errno and then yields no entries.
 */
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/DirectoryStream.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QSet<QByteArray> names(DirectoryStream& stream)
{
    QSet<QByteArray> read;
    // Collects names until next returns null.
    while (const dirent* entry = stream.next())
        read.insert(QByteArray(entry->d_name));
    return read;
}

bool isOpenDescriptor(int fd)
{
    // F_GETFD fails on a closed descriptor, so this tells whether the stream closed it.
    return fcntl(fd, F_GETFD) != -1;
}

} // namespace

class DirectoryStreamTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void readsEveryNameAsBytesWithoutDots()
    {
        const QByteArray latin1 = "caf\xe9";
        TestFiles::write(m_dir.filePath(u"a.txt"_s));
        // Built from bytes, so the file is made under the non-UTF-8 name exactly.
        TestFiles::write(Paths::decoded(Paths::encoded(m_dir.path()) + '/' + latin1));
        QVERIFY(QDir(m_dir.path()).mkdir(u".hidden folder"_s));

        DirectoryStream stream(QFile::encodeName(m_dir.path()).constData(), 0);
        QVERIFY(stream.isOpen());
        QCOMPARE(names(stream), (QSet<QByteArray>{"a.txt", latin1, ".hidden folder"}));
        QCOMPARE(stream.error(), 0);
        // Asking again after the end still yields nothing.
        QVERIFY(!stream.next());
    }

    void descriptorOwnership_data()
    {
        QTest::addColumn<DirectoryStream::Descriptor>("descriptor");
        QTest::addColumn<bool>("openAfterwards");
        QTest::newRow("taken over") << DirectoryStream::Descriptor::takeOver << false;
        QTest::newRow("shared") << DirectoryStream::Descriptor::share << true;
    }

    // A shared descriptor stays with the caller for its own *at calls; a taken one goes with
    // the stream.
    void descriptorOwnership()
    {
        QFETCH(DirectoryStream::Descriptor, descriptor);
        QFETCH(bool, openAfterwards);
        TestFiles::write(m_dir.filePath(u"f"_s));
        // Opened here so the test holds the descriptor and can check it after the stream is gone.
        const int fd = open(QFile::encodeName(m_dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        {
            DirectoryStream stream(fd, descriptor);
            QVERIFY(stream.isOpen());
            QVERIFY(names(stream).contains("f"));
        }
        // A taken-over descriptor closes with the stream; a shared one is still open and is closed
        // here.
        QCOMPARE(isOpenDescriptor(fd), openAfterwards);
        if (openAfterwards)
            close(fd);
    }

    void failedOpeningsTellTheirErrno_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("error");
        QTest::newRow("missing") << u"missing"_s << 0 << ENOENT;
        QTest::newRow("a file") << u"file"_s << 0 << ENOTDIR;
        // The link points at a real folder, so the failure comes only from not following it.
        QTest::newRow("a link, not followed") << u"link"_s << int(O_NOFOLLOW) << ENOTDIR;
    }

    void failedOpeningsTellTheirErrno()
    {
        QFETCH(QString, name);
        QFETCH(int, flags);
        QFETCH(int, error);
        TestFiles::write(m_dir.filePath(u"file"_s));
        QVERIFY(QDir(m_dir.path()).mkdir(u"folder"_s));
        QVERIFY(QFile::link(m_dir.filePath(u"folder"_s), m_dir.filePath(u"link"_s)));

        DirectoryStream stream(QFile::encodeName(m_dir.filePath(name)).constData(), flags);
        QVERIFY(!stream.isOpen());
        QCOMPARE(stream.error(), error);
        // A stream that failed to open yields no entries.
        QVERIFY(!stream.next());
    }

    void cleanup()
    {
        // Emptied and remade so every test starts with a bare folder; QTemporaryDir still removes
        // it at the end.
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
    }
};

PELMORA_TEST_MAIN(DirectoryStreamTest)
#include "tst_directorystream.moc"
