/*
 * Checks ScaledPng::read, which decodes a PNG file straight to a requested smaller size or gives
 * no image. Each case writes a PNG into a temporary folder with QImage, reads it back shrunk and
 * inspects pixels of the result. The cases cover every depth and colour type listed, blocks
 * averaging in place, and broken, fake, missing or enlarged reads giving none.
 */
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/ScaledPng.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class ScaledPngTest : public QObject {
    Q_OBJECT
private:
    // Every file the cases write lives here, and QTemporaryDir removes the folder when the test
    // object goes.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Every colour type and depth comes out as the same colours, transparency included.
    void depthsAndColourTypes_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("16-bit colour") << int(QImage::Format_RGBX64) << QColor(200, 40, 10);
        QTest::newRow("16-bit colour with alpha") << int(QImage::Format_RGBA64) << QColor(200, 40, 10, 128);
        QTest::newRow("16-bit grey") << int(QImage::Format_Grayscale16) << QColor(90, 90, 90);
        QTest::newRow("8-bit colour") << int(QImage::Format_RGB32) << QColor(10, 120, 240);
        QTest::newRow("8-bit palette") << int(QImage::Format_Indexed8) << QColor(0, 255, 0);
    }

    void depthsAndColourTypes()
    {
        QFETCH(int, format);
        QFETCH(QColor, colour);
        QImage source(300, 200, QImage::Format_ARGB32);
        source.fill(colour);
        // Naming each file by its format number keeps rows from overwriting each other.
        const QString file = path(QString::number(format) + u".png"_s);
        QVERIFY(source.convertToFormat(QImage::Format(format)).save(file));
        // 300 x 200 shrunk to 30 x 20 is tenfold each way, so pixel (15, 10) comes from a uniform
        // block; a channel off by more than 2, or alpha by more than 1, fails and prints the
        // colour as hex ARGB.
        const std::optional<QImage> got = ScaledPng::read(file, QSize(30, 20));
        QVERIFY(got);
        QCOMPARE(got->size(), QSize(30, 20));
        const QColor middle = got->pixelColor(15, 10);
        QVERIFY2(qAbs(middle.red() - colour.red()) <= 2 && qAbs(middle.green() - colour.green()) <= 2
                     && qAbs(middle.blue() - colour.blue()) <= 2 && qAbs(middle.alpha() - colour.alpha()) <= 1,
                 qPrintable(middle.name(QColor::HexArgb)));
    }

    // Each pixel of the result averages its own block of the picture, not a neighbour's.
    void blocksAreAveragedInPlace()
    {
        QImage source(1000, 600, QImage::Format_RGBX64);
        source.fill(Qt::red);
        // The blue quarter starts at (500, 300); shrunk tenfold, output pixel (50, 30) covers
        // source 500 to 509 by 300 to 309, all blue, while (49, 29), (50, 29) and (49, 30) touch
        // only red, so exact equality fails if a block takes in a neighbour's colour.
        QPainter(&source).fillRect(QRect(500, 300, 500, 300), Qt::blue);
        QVERIFY(source.save(path(u"quarters.png"_s)));
        const std::optional<QImage> got = ScaledPng::read(path(u"quarters.png"_s), QSize(100, 60));
        QVERIFY(got);
        QCOMPARE(got->pixelColor(49, 29), QColor(Qt::red));
        QCOMPARE(got->pixelColor(50, 29), QColor(Qt::red));
        QCOMPARE(got->pixelColor(49, 30), QColor(Qt::red));
        QCOMPARE(got->pixelColor(50, 30), QColor(Qt::blue));
        QCOMPARE(got->pixelColor(99, 59), QColor(Qt::blue));
    }

    void whatCannotBeDecodedGivesNone()
    {
        QImage source(400, 400, QImage::Format_RGBX64);
        source.fill(Qt::gray);
        QVERIFY(source.save(path(u"whole.png"_s)));
        QFile whole(path(u"whole.png"_s));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // Half the bytes of a valid 400 x 400 PNG, so the file starts well and ends early.
        TestFiles::write(path(u"cut.png"_s), whole.read(whole.size() / 2));
        TestFiles::write(path(u"fake.png"_s), "not a picture");
        QVERIFY(!ScaledPng::read(path(u"cut.png"_s), QSize(40, 40)));
        QVERIFY(!ScaledPng::read(path(u"fake.png"_s), QSize(40, 40)));
        QVERIFY(!ScaledPng::read(path(u"missing.png"_s), QSize(40, 40)));
        // Larger than the picture is not a shrink.
        QVERIFY(!ScaledPng::read(path(u"whole.png"_s), QSize(800, 800)));
    }
};

PELMORA_TEST_MAIN(ScaledPngTest)
#include "tst_scaledpng.moc"
