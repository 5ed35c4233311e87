#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/PreviewReader.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <thread>

using namespace Qt::StringLiterals;

class PreviewReaderTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    static std::optional<PreviewReader::Content> read(const QString& path)
    {
        const std::atomic<bool> cancelled{false};
        return PreviewReader::read(path, 256, cancelled);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestFiles::fifo(path(u"pipe.txt"_s));
        TestFiles::fifo(path(u"pipe.mp4"_s));
        QVERIFY(QFile::link(u"/dev/zero"_s, path(u"zero.txt"_s)));
        QVERIFY(QDir(m_dir.path()).mkdir(u"folder.txt"_s));
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("shown");

        QTest::newRow("a text file") << u"note.txt"_s << QByteArray("hello\nworld\n") << u"text"_s;
        QTest::newRow("an empty text file") << u"empty.txt"_s << QByteArray() << u"text"_s;
        QTest::newRow("text without an extension") << u"notes"_s << QByteArray("plain words\n") << u"text"_s;
        QTest::newRow("binary under a text name") << u"data.txt"_s << QByteArray("ab\0cd", 5) << u"none"_s;
        QTest::newRow("an unknown binary") << u"blob.bin"_s << QByteArray("\x7f" "ELF\0\1", 6) << u"none"_s;
        QTest::newRow("a broken picture") << u"broken.png"_s << QByteArray("not a png") << u"none"_s;
    }

    void kinds()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, shown);
        TestFiles::write(path(name), content);
        const std::optional<PreviewReader::Content> got = read(path(name));
        QCOMPARE(got ? (got->isText ? u"text"_s : u"image"_s) : u"none"_s, shown);
        if (got && got->isText)
            QCOMPARE(got->text, QString::fromUtf8(content));
    }

    void pictureFitsItsSize()
    {
        QImage wide(1000, 500, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QVERIFY(wide.save(path(u"wide.png"_s)));
        const std::optional<PreviewReader::Content> got = read(path(u"wide.png"_s));
        QVERIFY(got && !got->isText);
        QCOMPARE(got->image.size(), QSize(256, 128));
    }

    // Qt decodes a 16-bit PNG whole before it scales it, and refuses one past its allocation
    // limit (a 50-megapixel one needs 400 MB); the preview still gets its picture. The limit
    // is lowered to keep the fixture small.
    void sixteenBitPictureBeyondTheAllocationLimit()
    {
        QImage deep(1600, 1200, QImage::Format_RGBX64);
        deep.fill(QColor(200, 40, 10));
        QVERIFY(deep.save(path(u"deep.png"_s)));
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(8);
        const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
        QVERIFY(QImageReader(path(u"deep.png"_s)).read().isNull());
        const std::optional<PreviewReader::Content> got = read(path(u"deep.png"_s));
        QVERIFY(got && !got->isText);
        QCOMPARE(got->image.size(), QSize(256, 192));
        QCOMPARE(got->image.pixelColor(128, 96), QColor(200, 40, 10));
    }

    // A sound or a movie is offered to the player even when no still frame can be made of it;
    // anything else is not.
    void playable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("playable");
        QTest::newRow("a sound") << u"tone.wav"_s << true;
        QTest::newRow("a movie without a frame") << u"clip.mp4"_s << true;
        QTest::newRow("a picture") << u"wide.png"_s << false;
        QTest::newRow("a text") << u"note.txt"_s << false;
    }

    void playable()
    {
        QFETCH(QString, name);
        QFETCH(bool, playable);
        if (!QFile::exists(path(name)))
            TestFiles::write(path(name), "not really media");
        const std::optional<PreviewReader::Content> got = read(path(name));
        QCOMPARE(got && got->isPlayable, playable);
        if (playable)
            QVERIFY(got->image.isNull());
    }

    void pdfShowsItsFirstPage()
    {
        {
            QPdfWriter writer(path(u"doc.pdf"_s));
            QPainter painter(&writer);
            painter.fillRect(QRect(0, 0, 2000, 2000), Qt::blue);
        }
        const std::optional<PreviewReader::Content> got = read(path(u"doc.pdf"_s));
        QVERIFY(got && !got->isText);
        QCOMPARE(qMax(got->image.width(), got->image.height()), 256);
        QCOMPARE(got->image.pixelColor(got->image.width() / 8, got->image.height() / 8), QColor(Qt::blue));
    }

    // A big file costs one bounded head, however big it is.
    void textIsReadToItsBound()
    {
        QByteArray line(255, 'a');
        line.append('\n');
        TestFiles::write(path(u"long.txt"_s), line.repeated(PreviewReader::kTextBytes * 3 / line.size()));
        const std::optional<PreviewReader::Content> got = read(path(u"long.txt"_s));
        QVERIFY(got && got->isText);
        QCOMPARE(got->text.size(), PreviewReader::kTextBytes);
    }

    // What the window lays out stays small, whatever the shape of the text.
    void shownTextIsBounded_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<qsizetype>("lines");
        const QString cutLine = QString(PreviewReader::kLineCharacters, u'x') + u'…';
        QTest::newRow("200 KB in one line") << QByteArray(200 * 1024, 'x') << cutLine << qsizetype(1);
        QTest::newRow("long lines") << (QByteArray(5000, 'x') + '\n').repeated(40) << cutLine << qsizetype(14);
        QTest::newRow("a line feed alone per line") << QByteArray(60000, '\n') << QString() << PreviewReader::kTextLines;
        // A character outside the basic plane is never cut in two.
        QTest::newRow("four-byte characters") << "a" + QByteArray("\xf0\x9f\x98\x80").repeated(5000)
                                              << u'a' + QString::fromUtf8(QByteArray("\xf0\x9f\x98\x80").repeated(499)) + u'…'
                                              << qsizetype(1);
    }
    void shownTextIsBounded()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, firstLine);
        QFETCH(qsizetype, lines);
        TestFiles::write(path(u"shape.txt"_s), content);
        const std::optional<PreviewReader::Content> got = read(path(u"shape.txt"_s));
        QVERIFY(got && got->isText);
        const QStringList shown = got->text.split(u'\n');
        QCOMPARE(shown.constFirst(), firstLine);
        QCOMPARE(got->text.count(u'\n') + (got->text.endsWith(u'\n') ? 0 : 1), lines);
        for (const QString& line : shown)
            QVERIFY(line.size() <= PreviewReader::kLineCharacters + 1);
    }

    void specialFilesAreNotRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a FIFO") << u"pipe.txt"_s;
        QTest::newRow("a FIFO named as a movie") << u"pipe.mp4"_s;
        QTest::newRow("a link to an endless device") << u"zero.txt"_s;
        QTest::newRow("a folder") << u"folder.txt"_s;
        QTest::newRow("a missing file") << u"missing.txt"_s;
    }

    // Each gives nothing, and at once: a FIFO would block in open() for a writer, and a
    // device would be read without end. The read runs aside, and a reader stuck on the FIFO
    // is woken, so a failure here fails the test instead of hanging it.
    void specialFilesAreNotRead()
    {
        QFETCH(QString, name);
        std::atomic<bool> ended{false};
        bool nothing = false;
        std::thread reader([&, file = path(name)] {
            nothing = !read(file).has_value();
            ended = true;
        });
        const bool inTime = QTest::qWaitFor([&ended] { return ended.load(); }, 10000);
        if (!inTime)
            TestFiles::releaseFifo(path(name));
        reader.join();
        QVERIFY(inTime);
        QVERIFY(nothing);
    }

    // A damaged PDF of ten gigabytes is given up after a bounded read; the decoder would
    // otherwise scan all of it. Cutting the file short ends a read that went on anyway.
    void hugeDamagedPdfIsAbandoned()
    {
        QFile big(path(u"big.pdf"_s));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write("%PDF-1.4\n");
        QVERIFY(big.resize(qint64(10) << 30));
        std::atomic<bool> ended{false};
        bool nothing = false;
        std::thread reader([&, file = path(u"big.pdf"_s)] {
            nothing = !read(file).has_value();
            ended = true;
        });
        const bool inTime = QTest::qWaitFor([&ended] { return ended.load(); }, 30000);
        big.resize(0);
        reader.join();
        big.remove();
        QVERIFY(inTime);
        QVERIFY(nothing);
    }

    void cancelledReadGivesNothing()
    {
        TestFiles::write(path(u"note.txt"_s), "hello");
        const std::atomic<bool> cancelled{true};
        QVERIFY(!PreviewReader::read(path(u"note.txt"_s), 256, cancelled));
    }
};

PELMORA_TEST_MAIN(PreviewReaderTest)
#include "tst_previewreader.moc"
