#include "TestEnvironment.h"
#include "platform/ThumbnailRenderer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

namespace {

QString cacheRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

QStringList cacheFiles()
{
    QStringList files;
    QDirIterator it(cacheRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

QImage filled(int width, int height, Qt::GlobalColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian16(QByteArray& bytes, qsizetype at, quint16 value)
{
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value & 0xFF);
}

void putBigEndian32(QByteArray& bytes, qsizetype at, quint32 value)
{
    putBigEndian16(bytes, at, static_cast<quint16>(value >> 16));
    putBigEndian16(bytes, at + 2, static_cast<quint16>(value & 0xFFFF));
}

// A small JPEG whose frame header claims 20,000 x 20,000 pixels; the decoder fills in the
// missing scan data, so it decodes like a real picture of that size.
QByteArray hugeJpeg()
{
    QByteArray bytes = encoded(filled(16, 16, Qt::gray), "JPEG");
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    putBigEndian16(bytes, frame + 5, 20000);
    putBigEndian16(bytes, frame + 7, 20000);
    return bytes;
}

// A PNG whose header (with a correct checksum) claims 20,000 x 20,000 pixels.
QByteArray hugePng()
{
    QByteArray bytes = encoded(filled(16, 16, Qt::gray), "PNG");
    const qsizetype header = bytes.indexOf("IHDR");
    putBigEndian32(bytes, header + 4, 20000);
    putBigEndian32(bytes, header + 8, 20000);
    putBigEndian32(bytes, header + 17, crc32(bytes.mid(header, 17)));
    return bytes;
}

long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

} // namespace

class ThumbnailRendererTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
        return path;
    }

private Q_SLOTS:
    void aFreshDesktopThumbnailIsUsedAndAStaleOneIsNot_data()
    {
        QTest::addColumn<int>("mtimeOffset");
        QTest::addColumn<bool>("used");
        QTest::newRow("fresh") << 0 << true;
        QTest::newRow("stale") << 1 << false;
    }

    void aFreshDesktopThumbnailIsUsedAndAStaleOneIsNot()
    {
        QFETCH(int, mtimeOffset);
        QFETCH(bool, used);
        const QString path = write(QStringLiteral("retrato-%1.png").arg(mtimeOffset), encoded(filled(300, 300, Qt::red), "PNG"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
        QImage kept = filled(128, 128, Qt::blue);
        kept.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(uri));
        kept.setText(QStringLiteral("Thumb::MTime"), QString::number(info.st_mtime + mtimeOffset));
        QDir().mkpath(cacheRoot() + QStringLiteral("/normal"));
        QVERIFY(kept.save(cacheRoot() + QStringLiteral("/normal/")
                          + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex())
                          + QStringLiteral(".png")));
        const QStringList before = cacheFiles();

        const std::optional<QImage> thumbnail = ThumbnailRenderer::render(path, 96);
        QVERIFY(thumbnail);
        QVERIFY(thumbnail->width() <= 96 && thumbnail->height() <= 96);
        QCOMPARE(QColor(thumbnail->pixel(4, 4)), used ? QColor(Qt::blue) : QColor(Qt::red));
        // Read, never written.
        QCOMPARE(cacheFiles(), before);
    }

    void whatCannotBePicturedGivesNone()
    {
        const QString text = write(QStringLiteral("notas.txt"), "texto\n");
        const QString fakePicture = write(QStringLiteral("falsa.png"), "not a picture");
        const QString fifo = m_dir.filePath(QStringLiteral("fila.png"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!ThumbnailRenderer::render(text, 128));
        QVERIFY(!ThumbnailRenderer::render(fakePicture, 128));
        // A FIFO would block a reader forever.
        QVERIFY(!ThumbnailRenderer::render(fifo, 128));
        QVERIFY(!ThumbnailRenderer::render(m_dir.filePath(QStringLiteral("sumiu.png")), 128));
        QVERIFY(!ThumbnailRenderer::render(m_dir.path(), 128));
    }

    void aPictureOfTwentyThousandPixelsSquareIsDecodedSmall_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pictured");
        // JPEG decodes at a fraction of its size; PNG cannot and is refused by the size limit.
        QTest::newRow("jpeg") << hugeJpeg() << "enorme.jpg" << true;
        QTest::newRow("png") << hugePng() << "enorme.png" << false;
    }

    void aPictureOfTwentyThousandPixelsSquareIsDecodedSmall()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(bool, pictured);
        const QString path = write(name, content);
        QCOMPARE(QImageReader(path).size(), QSize(20000, 20000));
        const long peakBefore = peakResidentKb();
        const std::optional<QImage> thumbnail = ThumbnailRenderer::render(path, 256);
        QCOMPARE(bool(thumbnail), pictured);
        if (thumbnail)
            QVERIFY(thumbnail->width() <= 256 && thumbnail->height() <= 256);
        // The whole picture would take 1.6 GB.
        QVERIFY(peakResidentKb() - peakBefore < 200 * 1024);
    }
};

PELMORA_TEST_MAIN(ThumbnailRendererTest)
#include "tst_thumbnailrenderer.moc"
