/*
 * Checks ThumbnailRenderer::render against the shared thumbnail cache under the generic cache
 * folder, in the form other desktop programs read. Each case starts with that cache removed,
 * writes a picture or a broken file into a temporary folder, renders it, then inspects the cache:
 * which files exist, where an entry lives (the MD5 of the file's URI under normal, large or a
 * failure folder), its permissions, and the PNG text chunks holding the URI and modification time.
 * Helpers build pictures in memory, patch PNG and JPEG headers to claim huge sizes, parse PNG
 * chunks and read the process's peak memory.
 */
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/Paths.h"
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
#include <QProcess>
#include <QtEndian>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QString cacheRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

QStringList cacheFiles()
{
    QStringList files;
    // Regular and hidden files at any depth below the cache root, sorted so that two listings
    // compare equal only when they hold the same paths; a missing root lists nothing.
    QDirIterator it(cacheRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

QImage filled(int width, int height, Qt::GlobalColor color)
{
    // Format_RGB32 has no alpha, so the whole picture is opaque.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Encodes into bytes in memory with the named format; nothing is written to disk.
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
    // Bitwise CRC-32 as PNG chunks carry it: start at all ones, per bit shift right and XOR the
    // reflected polynomial when the bit shifted out was 1, and invert at the end; 0u - (crc & 1u)
    // is all ones when the low bit is set and 0 otherwise, so the XOR needs no branch.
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
    // Most significant byte first: 20000 is 0x4E20, written as 0x4E then 0x20.
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value & 0xFF);
}

void putBigEndian32(QByteArray& bytes, qsizetype at, quint32 value)
{
    // High 16 bits go at at and low 16 bits at at + 2.
    putBigEndian16(bytes, at, static_cast<quint16>(value >> 16));
    putBigEndian16(bytes, at + 2, static_cast<quint16>(value & 0xFFFF));
}

// A small JPEG whose frame header claims 20,000 x 20,000 pixels; the decoder fills in the
// missing scan data, so it decodes like a real picture of that size.
QByteArray hugeJpeg()
{
    QByteArray bytes = encoded(filled(16, 16, Qt::gray), "JPEG");
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    // After the 2-byte marker come a 2-byte length and a 1-byte precision, so height sits at frame
    // + 5 and width at frame + 7.
    putBigEndian16(bytes, frame + 5, 20000);
    putBigEndian16(bytes, frame + 7, 20000);
    return bytes;
}

// A PNG whose header (with a correct checksum) claims 20,000 x 20,000 pixels.
QByteArray hugePng()
{
    QByteArray bytes = encoded(filled(16, 16, Qt::gray), "PNG");
    const qsizetype header = bytes.indexOf("IHDR");
    // header points at the chunk type, with width at header + 4 and height at header + 8; the
    // checksum covers the type and 13 data bytes, 17 bytes from header, and sits right after them
    // at header + 17, so it must be recomputed or the file would read as damaged.
    putBigEndian32(bytes, header + 4, 20000);
    putBigEndian32(bytes, header + 8, 20000);
    putBigEndian32(bytes, header + 17, crc32(bytes.mid(header, 17)));
    return bytes;
}

QString entryPath(const QString& folder, const QByteArray& uri)
{
    // Entry names follow the shared thumbnail convention: the lowercase hex MD5 of the exact URI
    // bytes plus .png, inside the size or failure folder.
    return cacheRoot() + QLatin1Char('/') + folder + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
}

QString failureFolder()
{
    // The failure folder carries the program's version, so failures noted by one version are kept
    // apart from those of another.
    return QStringLiteral("fail/pelmora-") + QLatin1String(PELMORA_VERSION);
}

// What a reader of the cache that parses the PNG itself sees: the header's bit depth and colour
// type, and the uncompressed text chunks (a compressed one would be invisible to it).
struct PngFacts {
    int bitDepth = -1;
    int colourType = -1;
    QMap<QByteArray, QByteArray> text;
};

PngFacts pngFacts(const QByteArray& png)
{
    PngFacts facts;
    // Starts after the 8-byte PNG signature; each chunk is 12 bytes of length, type and CRC plus
    // its data, so the loop steps by 12 + length and stops when fewer than 12 bytes remain.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(png.constData() + at));
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray data = png.mid(at + 8, length);
        if (type == "IHDR") {
            // IHDR data begins with 4 bytes of width and 4 of height, so bit depth is byte 8 and
            // colour type byte 9.
            facts.bitDepth = static_cast<quint8>(data.at(8));
            facts.colourType = static_cast<quint8>(data.at(9));
        } else if (type == "tEXt") {
            // A tEXt chunk is a keyword, a NUL, then the text; later chunks with the same keyword
            // replace earlier ones in the map.
            const qsizetype separator = data.indexOf('\0');
            facts.text.insert(data.left(separator), data.mid(separator + 1));
        }
        at += 12 + length;
    }
    return facts;
}

qint64 mtimeOf(const QString& path)
{
    struct stat info {};
    // Whole seconds, as the entries' Thumb::MTime is compared; -1 when stat fails.
    return ::stat(Paths::encoded(path).constData(), &info) == 0 ? info.st_mtime : -1;
}

void setMtime(const QString& path, qint64 seconds)
{
    // Access and modification times are both set to the given whole second, and the QCOMPARE
    // records a failure for the calling case if the call fails.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, Paths::encoded(path).constData(), times, 0), 0);
}

// The colour at the middle of a picture, as one of red, green and blue (JPEG shifts them a little).
QColor centre(const std::optional<QImage>& image)
{
    if (!image)
        return {};
    const QColor seen(image->pixel(image->width() / 2, image->height() / 2));
    for (const QColor pure : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        // A summed channel difference under 24 counts as the pure colour, so JPEG's small shifts
        // still match; anything else, and an empty result, comes back as a colour that matches
        // none of the three.
        if (qAbs(seen.red() - pure.red()) + qAbs(seen.green() - pure.green()) + qAbs(seen.blue() - pure.blue()) < 24)
            return pure;
    }
    return seen;
}

long peakResidentKb()
{
    // VmHWM in /proc/self/status is the process's peak resident size in kB; 0 comes back when the
    // line is not found.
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

    // The URI other programs hash for a file of the test folder, its name given as it appears
    // in the URI.
    QByteArray uriOf(const QByteArray& encodedName) const
    {
        // Only the name is given already in URI form; the folder's bytes are joined as they are.
        return QByteArray("file://") + QFile::encodeName(m_dir.path()) + '/' + encodedName;
    }

    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // A file that cannot be written aborts the whole run, since nothing after it in the case
        // could be checked.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
        return path;
    }

private Q_SLOTS:
    // Each case starts from an empty cache.
    void init() { QVERIFY(QDir(cacheRoot()).removeRecursively()); }

    void aFreshDesktopThumbnailIsUsedAndAStaleOneIsNot_data()
    {
        QTest::addColumn<int>("mtimeOffset");
        QTest::addColumn<bool>("used");
        // An MTime equal to the file's makes the hand-made blue entry fresh; one second later
        // makes it stale.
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
        // The entry is written by hand under the MD5 of the file's URI in normal, as another
        // program would leave it.
        QVERIFY(kept.save(cacheRoot() + QStringLiteral("/normal/")
                          + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex())
                          + QStringLiteral(".png")));
        const QStringList before = cacheFiles();

        const std::optional<QImage> thumbnail = ThumbnailRenderer::render(path, 96);
        QVERIFY(thumbnail);
        QVERIFY(thumbnail->width() <= 96 && thumbnail->height() <= 96);
        // Pixel (4, 4) shows which picture came back: blue from the entry, red from decoding the
        // file.
        QCOMPARE(QColor(thumbnail->pixel(4, 4)), used ? QColor(Qt::blue) : QColor(Qt::red));
        // Neither row adds or removes a file; a stale entry is overwritten at its own path.
        QCOMPARE(cacheFiles(), before);
        // A fresh entry is left alone; a stale one gives way to the picture made now.
        const QImage entry(entryPath(QStringLiteral("normal"), uri));
        QCOMPARE(QColor(entry.pixel(4, 4)), used ? QColor(Qt::blue) : QColor(Qt::red));
        QCOMPARE(entry.text(QStringLiteral("Thumb::MTime")), QString::number(info.st_mtime));
    }

    void whatPelmoraMakesIsKeptInTheSharedCache_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("side");
        // Requests up to 128 pixels share the 128-pixel normal entry and 200 uses the 256-pixel
        // large one, so the 600 x 400 picture is kept at 128 x 85 or 256 x 170.
        QTest::newRow("small tiles") << 48 << "normal" << 128;
        QTest::newRow("normal") << 128 << "normal" << 128;
        QTest::newRow("large") << 200 << "large" << 256;
    }

    void whatPelmoraMakesIsKeptInTheSharedCache()
    {
        QFETCH(int, pixels);
        QFETCH(QString, folder);
        QFETCH(int, side);
        const QString path = write(QStringLiteral("praia (férias) %1.jpg").arg(pixels), encoded(filled(600, 400, Qt::red), "JPEG"));
        QVERIFY(ThumbnailRenderer::render(path, pixels));

        // Percent-encoded as GLib does, which the other programs of the desktop hash.
        const QByteArray uri = uriOf("praia%20(f%C3%A9rias)%20" + QByteArray::number(pixels) + ".jpg");
        const QString entry = entryPath(folder, uri);
        QCOMPARE(cacheFiles(), QStringList{entry});
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(entry).constData(), &info), 0);
        // The entry is readable by its owner only, and both the cache root and the size folder are
        // made with 0700.
        QCOMPARE(info.st_mode & 0777, 0600u);
        for (const QString& made : {cacheRoot(), cacheRoot() + QLatin1Char('/') + folder}) {
            QCOMPARE(::stat(QFile::encodeName(made).constData(), &info), 0);
            QCOMPARE(info.st_mode & 0777, 0700u);
        }
        const PngFacts facts = pngFacts(TestFiles::read(entry));
        QCOMPARE(facts.bitDepth, 8);
        QCOMPARE(facts.colourType, 6); // RGBA
        QCOMPARE(facts.text.value("Thumb::URI"), uri);
        QCOMPARE(facts.text.value("Thumb::MTime"), QByteArray::number(mtimeOf(path)));
        QCOMPARE(facts.text.value("Thumb::Mimetype"), QByteArray("image/jpeg"));
        // side * 2 / 3 uses integer division: 128 gives 85 and 256 gives 170.
        QCOMPARE(QImage(entry).size(), QSize(side, side * 2 / 3));

        // The next request is served from the entry: the file's new content under its old
        // modification time is not looked at.
        const qint64 mtime = mtimeOf(path);
        TestFiles::write(path, encoded(filled(600, 400, Qt::green), "JPEG"));
        setMtime(path, mtime);
        // Same modification time with new content still gives red, taken from the entry.
        QCOMPARE(centre(ThumbnailRenderer::render(path, pixels)), QColor(Qt::red));
        // A new modification time makes it stale: the picture is made again and replaces it.
        setMtime(path, mtime + 60);
        // After a 60-second shift the file is decoded again, and the single entry is replaced in
        // place with the new time and the green picture.
        QCOMPARE(centre(ThumbnailRenderer::render(path, pixels)), QColor(Qt::green));
        QCOMPARE(cacheFiles(), QStringList{entry});
        QCOMPARE(QImage(entry).text(QStringLiteral("Thumb::MTime")), QString::number(mtime + 60));
        QCOMPARE(centre(QImage(entry)), QColor(Qt::green));
    }

    void aNameThatIsNotUtf8IsKeptUnderTheUriOfItsBytes()
    {
        // The name's last byte is not valid UTF-8, so the path is built from bytes and decoded;
        // its URI must carry that byte as %E9.
        const QString path = Paths::decoded(QFile::encodeName(m_dir.path()) + "/foto-\xE9.png");
        TestFiles::write(path, encoded(filled(300, 200, Qt::blue), "PNG"));
        QVERIFY(ThumbnailRenderer::render(path, 128));
        const QByteArray uri = uriOf("foto-%E9.png");
        QCOMPARE(QImage(entryPath(QStringLiteral("normal"), uri)).text(QStringLiteral("Thumb::URI")),
                 QString::fromLatin1(uri));
        // QTemporaryDir cannot see the name to remove it.
        QCOMPARE(::unlink(Paths::encoded(path).constData()), 0);
    }

    void failuresAreNotedOnlyWhenTheFileIsToBlame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("noted");
        // Only a file a reader for its type cannot decode gets a failure entry; one without a
        // reader, or that is no picture, leaves the cache empty.
        QTest::newRow("damaged jpeg") << "quebrada.jpg" << QByteArray("\xFF\xD8\xFF\xE0 not the rest of a picture") << true;
        QTest::newRow("not what its name says") << "falsa.png" << QByteArray("not a picture") << true;
        // No reader for the type here: a plug-in installed later may picture it.
        QTest::newRow("no reader for the type") << "celular.heic" << QByteArray("\0\0\0\x18" "ftypheic") << false;
        QTest::newRow("not a picture at all") << "notas.txt" << QByteArray("texto\n") << false;
    }

    void failuresAreNotedOnlyWhenTheFileIsToBlame()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, noted);
        const QString path = write(name, content);
        // 72 pixels falls in the normal size, which is where the mended file's entry shows up
        // below.
        QVERIFY(!ThumbnailRenderer::render(path, 72));
        const QByteArray uri = uriOf(name.toUtf8());
        const QString failure = entryPath(failureFolder(), uri);
        QCOMPARE(cacheFiles(), noted ? QStringList{failure} : QStringList{});
        if (!noted)
            return;
        const PngFacts facts = pngFacts(TestFiles::read(failure));
        QCOMPARE(facts.text.value("Thumb::URI"), uri);
        QCOMPARE(facts.text.value("Thumb::MTime"), QByteArray::number(mtimeOf(path)));

        // While the file is unchanged it is not decoded again, even were it mended in place.
        const qint64 mtime = mtimeOf(path);
        // The mended picture matches the name's type: PNG for falsa.png, JPEG for quebrada.jpg.
        TestFiles::write(path, encoded(filled(300, 200, Qt::red), name.endsWith(QLatin1String(".png")) ? "PNG" : "JPEG"));
        setMtime(path, mtime);
        // With the old modification time the failure entry still applies, so the mended file is
        // not read.
        QVERIFY(!ThumbnailRenderer::render(path, 72));
        setMtime(path, mtime + 60);
        // Once the time changes the file is decoded, and a normal entry is then written for it.
        QCOMPARE(centre(ThumbnailRenderer::render(path, 72)), QColor(Qt::red));
        QVERIFY(QFile::exists(entryPath(QStringLiteral("normal"), uri)));
    }

    void aFileInsideTheCacheIsNeverPictured()
    {
        QVERIFY(QDir().mkpath(cacheRoot() + QStringLiteral("/normal")));
        const QString inside = cacheRoot() + QStringLiteral("/normal/imagem.png");
        TestFiles::write(inside, encoded(filled(300, 200, Qt::blue), "PNG"));
        // A picture inside the cache gives none, and no entry is made for it: the cache holds only
        // that file.
        QVERIFY(!ThumbnailRenderer::render(inside, 72));
        QCOMPARE(cacheFiles(), QStringList{inside});
    }

    void gioReadsTheEntriesPelmoraWrites()
    {
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        // The case needs the gio tool and is skipped where it is absent.
        if (gio.isEmpty())
            QSKIP("gio is not installed");
        const QString path = write(QStringLiteral("paisagem com um nome longo o bastante.jpg"),
                                   encoded(filled(600, 400, Qt::red), "JPEG"));
        QVERIFY(ThumbnailRenderer::render(path, 72));
        QProcess info;
        // gio info reports which thumbnail GLib finds for the file and whether it counts it valid;
        // both must point at the entry just written, and the output is printed on failure.
        info.start(gio, {QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("thumbnail::path,thumbnail::is-valid"), path});
        QVERIFY(info.waitForFinished());
        const QByteArray answer = info.readAllStandardOutput();
        const QByteArray uri = uriOf("paisagem%20com%20um%20nome%20longo%20o%20bastante.jpg");
        QVERIFY2(answer.contains("thumbnail::path: " + QFile::encodeName(entryPath(QStringLiteral("normal"), uri))),
                 answer.constData());
        QVERIFY2(answer.contains("thumbnail::is-valid: TRUE"), answer.constData());
    }

    void whatCannotBePicturedGivesNone()
    {
        const QString text = write(QStringLiteral("notas.txt"), "texto\n");
        const QString fakePicture = write(QStringLiteral("falsa.png"), "not a picture");
        const QString fifo = m_dir.filePath(QStringLiteral("fila.png"));
        // A named pipe carrying a picture's name.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!ThumbnailRenderer::render(text, 128));
        QVERIFY(!ThumbnailRenderer::render(fakePicture, 128));
        // A FIFO would block a reader forever.
        QVERIFY(!ThumbnailRenderer::render(fifo, 128));
        // A missing file and a folder also give none.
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
        // The reader must take the patched header at its word, or the case would not be testing a
        // huge picture.
        QCOMPARE(QImageReader(path).size(), QSize(20000, 20000));
        // Peak resident size only rises, so its growth across render must stay under 200 * 1024
        // kB, that is 200 MB.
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
