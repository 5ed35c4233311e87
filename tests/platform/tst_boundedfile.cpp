/*
 * Tests BoundedFile, a file opened only for reading whose reads draw on a byte budget that seeking
 * does not restore. A 100-byte file, a FIFO and a folder are made once for every test.
 */
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/BoundedFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class BoundedFileTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestFiles::write(path(u"data.bin"_s), QByteArray("0123456789").repeated(10));
        TestFiles::fifo(path(u"pipe"_s));
        QVERIFY(QDir(m_dir.path()).mkdir(u"folder"_s));
    }

    void cleanup()
    {
        TestFiles::releaseFifo(path(u"pipe"_s));
    }

    // Reads and seeks as a file does until the budget is spent, then finds the end.
    void readsStopAtTheBudget()
    {
        BoundedFile file(path(u"data.bin"_s), 25);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // size() reports the whole file, not the budget.
        QCOMPARE(file.size(), 100);
        QVERIFY(file.seek(95));
        // Five bytes to the end of the file; 20 of the 25 remain.
        QCOMPARE(file.read(10), QByteArray("56789"));
        QVERIFY(file.seek(0));
        QCOMPARE(file.read(10), QByteArray("0123456789"));
        // readAll stops after the last 10 bytes of the budget, though 90 bytes are left in the
        // file.
        QCOMPARE(file.readAll(), QByteArray("0123456789"));
        QCOMPARE(file.budget(), 0);
        QVERIFY(file.seek(50));
        // Seeking still works with the budget spent, but nothing more is read.
        QVERIFY(file.read(10).isEmpty());
    }

    void opensOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a regular file") << u"data.bin"_s << true;
        QTest::newRow("a FIFO, without waiting for a writer") << u"pipe"_s << false;
        QTest::newRow("a folder") << u"folder"_s << false;
        QTest::newRow("a missing file") << u"missing"_s << false;
    }

    void opensOnlyRegularFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        BoundedFile file(path(name), 10);
        QCOMPARE(file.open(QIODevice::ReadOnly), opens);
        // Any write mode is refused, even for a file that opens for reading.
        QVERIFY(!file.open(QIODevice::ReadWrite));
    }
};

PELMORA_TEST_MAIN(BoundedFileTest)
#include "tst_boundedfile.moc"
