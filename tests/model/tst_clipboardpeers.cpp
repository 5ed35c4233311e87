#include "TestEnvironment.h"
#include "platform/Paths.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

// Cut and paste between file managers, on a display of the test's own: a second Pelmora
// process writes or reads the clipboard, and xclip stands in for the other programs.
class ClipboardPeersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        for (const QString& tool : {u"Xvfb"_s, u"xclip"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + u" is needed for a display of the test's own"_s));
        }
        m_display.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s, u"640x480x24"_s});
        QVERIFY(m_display.waitForReadyRead(20'000));
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(u"DISPLAY"_s, u':' + QString::fromLatin1(m_display.readLine().trimmed()));
        m_environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    }

    void cleanup()
    {
        for (QProcess* owner : {&m_peer, &m_xclip}) {
            owner->kill();
            owner->waitForFinished();
        }
    }

    void cleanupTestCase()
    {
        m_display.terminate();
        m_display.waitForFinished();
    }

    // What other programs read of a copy or a cut made here: GTK's list, Qt's flag, the paths
    // as text; and a second Pelmora reads a cut as a cut.
    void ourItemsReadElsewhere_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("copy") << u"copy"_s;
        QTest::newRow("cut") << u"cut"_s;
    }
    void ourItemsReadElsewhere()
    {
        QFETCH(QString, operation);
        const QString path = u"/tmp/pasta com espaço/nota.txt"_s;
        m_peer.setProcessEnvironment(m_environment);
        m_peer.start(QStringLiteral(CLIPBOARD_PEER), {operation, path});
        QVERIFY(m_peer.waitForReadyRead(20'000));
        QCOMPARE(m_peer.readLine().trimmed(), QByteArray("ready"));

        const QByteArray uri = Paths::toUrl(path).toEncoded();
        QCOMPARE(xclipOut(u"x-special/gnome-copied-files"_s), operation.toUtf8() + '\n' + uri);
        QCOMPARE(xclipOut(u"application/x-kde-cutselection"_s), operation == u"cut"_s ? QByteArray("1") : QByteArray());
        QCOMPARE(xclipOut(u"UTF8_STRING"_s), path.toUtf8());
        QCOMPARE(peerRead(), (QStringList{operation, path}));
    }

    // Another program's clipboard, as GTK file managers write it: its cut moves, its copy copies.
    void otherProgramsItemsReadHere_data()
    {
        QTest::addColumn<QByteArray>("operation");
        QTest::newRow("copy") << QByteArray("copy");
        QTest::newRow("cut") << QByteArray("cut");
    }
    void otherProgramsItemsReadHere()
    {
        QFETCH(QByteArray, operation);
        m_xclip.setProcessEnvironment(m_environment);
        m_xclip.start(u"xclip"_s, {u"-quiet"_s, u"-selection"_s, u"clipboard"_s, u"-target"_s, u"x-special/gnome-copied-files"_s});
        QVERIFY(m_xclip.waitForStarted());
        m_xclip.write(operation + "\nfile:///tmp/pasta%20com%20espa%C3%A7o/nota.txt");
        m_xclip.closeWriteChannel();
        // xclip says nothing until it owns the selection and the first request comes; give it
        // the moment it needs to take the selection.
        QDeadlineTimer deadline(10'000);
        QStringList read;
        do {
            QTest::qWait(50);
            read = peerRead();
        } while (read.size() < 2 && !deadline.hasExpired());
        QCOMPARE(read, (QStringList{QString::fromLatin1(operation), u"/tmp/pasta com espaço/nota.txt"_s}));
    }

private:
    QByteArray xclipOut(const QString& target)
    {
        QProcess reader;
        reader.setProcessEnvironment(m_environment);
        reader.start(u"xclip"_s, {u"-o"_s, u"-selection"_s, u"clipboard"_s, u"-target"_s, target});
        reader.waitForFinished(20'000);
        return reader.readAllStandardOutput();
    }

    QStringList peerRead()
    {
        QProcess reader;
        reader.setProcessEnvironment(m_environment);
        reader.start(QStringLiteral(CLIPBOARD_PEER), {u"read"_s});
        reader.waitForFinished(20'000);
        return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    QProcess m_display;
    QProcessEnvironment m_environment;
    QProcess m_peer;
    QProcess m_xclip;
};

PELMORA_TEST_MAIN(ClipboardPeersTest)
#include "tst_clipboardpeers.moc"
