/*
 * Tests of Thumbnails::load and its cache. A load delivers an optional image to a callback tied to
 * a context object, and pictures are cached per whole-number size. Files that give no picture go
 * to the generator again each time, and a deleted context gets no delivery. Requests stuck on a
 * stalled mount do not hold up local ones. CountingGenerator swaps in a generator that counts its
 * calls but still renders through ThumbnailRenderer, and loadNow turns a load into a blocking
 * call.
 */
#include "StalledMount.h"
#include "TestEnvironment.h"
#include "content/Thumbnails.h"
#include "platform/ThumbnailRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

// Loads through the real renderer while counting how often it is asked.
class CountingGenerator {
public:
    CountingGenerator()
    {
        // The lambda captures this, so the destructor must clear the hook before the counter goes
        // away.
        Thumbnails::setGeneratorForTesting([this](const QString& path, int pixels) {
            ++calls;
            return ThumbnailRenderer::render(path, pixels);
        });
    }
    ~CountingGenerator() { Thumbnails::setGeneratorForTesting({}); }

    // Atomic because it is bumped inside the generator and read by the test.
    std::atomic<int> calls = 0;
};

class ThumbnailsTest : public QObject {
    Q_OBJECT
private:
    // Runs one load to its delivery.
    static std::optional<QImage> loadNow(const QString& path, qreal size, QObject* context)
    {
        bool delivered = false;
        std::optional<QImage> result;
        Thumbnails::load(path, size, context, [&](const std::optional<QImage>& image) {
            delivered = true;
            result = image;
        });
        // qFatal ends the whole run instead of returning, so the callback, which captures these
        // locals by reference, never runs after they are gone.
        if (!QTest::qWaitFor([&] { return delivered; }, 10000))
            qFatal("no delivery");
        return result;
    }

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Tiles of a folder on a volume that stopped answering ask for many pictures at once; the
    // pictures of a local folder shown next still come.
    void picturesOfASilentVolumeNeverHoldLocalOnes()
    {
        // The mount lives until the test ends, and its twenty loads are never awaited.
        auto mount = std::make_unique<StalledMount>(30'000);
        if (!mount->mounted())
            QSKIP(qPrintable(mount->reason()));
        QObject silentTiles;
        for (int index = 0; index < 20; ++index)
            Thumbnails::load(mount->path() + QStringLiteral("/photo%1.jpg").arg(index), 96, &silentTiles, [](const std::optional<QImage>&) {});
        // The test goes on only once the stalled mount reports a held lookup, so the local load
        // below runs while the silent ones are stuck.
        QVERIFY(mount->waitForHeld("lookup", 5000));

        const QString path = m_dir.filePath(QStringLiteral("local.png"));
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path));
        QObject tile;
        std::optional<QImage> local;
        bool delivered = false;
        Thumbnails::load(path, 96, &tile, [&](const std::optional<QImage>& image) {
            delivered = true;
            local = image;
        });
        // The local picture must arrive within three seconds while the twenty silent requests are
        // still held.
        QTRY_VERIFY_WITH_TIMEOUT(delivered, 3000);
        QVERIFY(local);
    }

    void aPictureIsGeneratedOnceThenServedFromTheCacheUnderTheWholeSize()
    {
        const QString path = m_dir.filePath(QStringLiteral("beach.png"));
        QImage picture(400, 200, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(path));
        CountingGenerator generator;
        QObject tile;

        QVERIFY(!Thumbnails::cached(path, 72));
        const std::optional<QImage> first = loadNow(path, 72.9, &tile);
        QVERIFY(first);
        // The image fits the requested size in device pixels, rounded up: at scale 1 it is no
        // wider than 73.
        QVERIFY(first->width() <= qCeil(72.9 * Thumbnails::scale()));
        QCOMPARE(first->pixel(1, 1), QColor(Qt::blue).rgb());

        // 72.9 and 72 share one entry; 73 is another.
        QVERIFY(Thumbnails::cached(path, 72));
        QVERIFY(!Thumbnails::cached(path, 73));
        // The second load is served from the cache, so the generator count stays at one.
        QVERIFY(loadNow(path, 72, &tile));
        QCOMPARE(generator.calls.load(), 1);
    }

    void aFileThatCannotBePicturedGivesNoneAndIsAskedAgain()
    {
        const QString path = m_dir.filePath(QStringLiteral("notes.txt"));
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("hello\n");
        text.close();
        CountingGenerator generator;
        QObject tile;

        QVERIFY(!loadNow(path, 128, &tile));
        QVERIFY(!loadNow(path, 128, &tile));
        // A failed picture is not remembered: both loads reach the generator and nothing is
        // cached.
        QCOMPARE(generator.calls.load(), 2);
        QVERIFY(!Thumbnails::cached(path, 128));
    }

    void aTileGoneBeforeItsTurnGetsNothing()
    {
        const QString path = m_dir.filePath(QStringLiteral("gone.png"));
        QImage picture(10, 10, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path));
        bool delivered = false;
        auto* tile = new QObject;
        Thumbnails::load(path, 48, tile, [&](const std::optional<QImage>&) { delivered = true; });
        // The tile is deleted before its load gets a turn.
        delete tile;
        // A later request for a live tile is served; by then the earlier one has been settled.
        QObject live;
        // 49 rather than 48, so this request is its own cache entry and cannot reuse the earlier
        // one.
        QVERIFY(loadNow(path, 49, &live));
        QTest::qWait(50);
        QVERIFY(!delivered);
    }
};

PELMORA_TEST_MAIN(ThumbnailsTest)
#include "tst_thumbnails.moc"
