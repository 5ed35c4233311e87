/*
 * Checks that GalleryModel walks the user's picture, desktop, download and document folders and
 * keeps only photos and videos. Hidden folders, packages and non-media files are left out, and at
 * most 5000 items are kept. The kept items are grouped into months, newest first, using the EXIF
 * capture date. Each test builds real files under the home folder with made() and photoTakenAt(),
 * then runs loadAndWait() and reads the result back through ids(). init() empties the four user
 * folders before every test, so each test sees only its own files.
 */
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "content/GalleryModel.h"
#include "model/FileItem.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>

#include <libexif/exif-data.h>

#include <cstring>

namespace {

// Every path in these tests is built from this folder, and ids() strips its length plus one slash
// from each photo id.
QString home()
{
    return QDir::homePath();
}

// Creates the parent folders first, then writes the content; empty content gives a zero-byte file.
// A failure aborts the whole run through qFatal, not just the current test, and the file is closed
// when it leaves scope.
QString made(const QString& relative, const QByteArray& content = {})
{
    const QString path = home() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(path));
    file.write(content);
    return path;
}

// A small JPEG whose EXIF block records when it was taken ("YYYY:MM:DD HH:MM:SS").
QByteArray photoTakenAt(const char* taken)
{
    // The EXIF block holds a single DateTimeOriginal entry in Intel (little-endian) byte order.
    ExifData* exif = exif_data_new();
    exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(exif->ifd[EXIF_IFD_EXIF], entry);
    exif_entry_initialize(entry, EXIF_TAG_DATE_TIME_ORIGINAL);
    // exif_entry_initialize has already sized the entry's data, so at most entry->size bytes are
    // copied; a longer string is cut short.
    std::memcpy(entry->data, taken, qMin<size_t>(entry->size, std::strlen(taken) + 1));
    unsigned char* block = nullptr;
    unsigned int blockSize = 0;
    // libexif allocates the serialized block and passes ownership here; it is released with free()
    // once it has been copied into the segment.
    exif_data_save_data(exif, &block, &blockSize);
    // The EXIF content took its own reference in exif_content_add_entry, so this releases only the
    // reference held here.
    exif_entry_unref(entry);
    exif_data_unref(exif);

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    // A JPEG segment length counts its own two bytes plus the payload, but not the FF E1 marker,
    // and is written big-endian. For example, a 100-byte block gives 102, written as 0x00 0x66.
    const quint16 segmentLength = static_cast<quint16>(blockSize + 2);
    QByteArray app1("\xFF\xE1", 2);
    app1.append(static_cast<char>(segmentLength >> 8)).append(static_cast<char>(segmentLength & 0xFF));
    app1.append(reinterpret_cast<const char*>(block), blockSize);
    free(block);
    // The APP1 segment goes right after the two-byte start-of-image marker, so it becomes the
    // first segment of the file.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// The user folders hold only what one test puts there.
void emptyUserFolders()
{
    // Each folder is deleted and then recreated empty, so it exists and holds nothing left over
    // from an earlier test.
    for (const char* name : {"Pictures", "Desktop", "Downloads", "Documents"}) {
        QDir(home() + QLatin1Char('/') + QLatin1String(name)).removeRecursively();
        QDir().mkpath(home() + QLatin1Char('/') + QLatin1String(name));
    }
}

void loadAndWait(GalleryModel& model)
{
    model.load();
    // Polls until loading() turns false, for up to 15 seconds; if it never does, the run is
    // aborted rather than left hanging.
    if (!QTest::qWaitFor([&] { return !model.loading(); }, 15000))
        qFatal("the gallery never finished");
}

QStringList ids(const GalleryModel& model)
{
    QStringList found;
    // Flattens the model in its own order, month by month and photo by photo. For example, a home
    // path followed by "/Pictures/a.jpg" becomes "Pictures/a.jpg".
    for (const GalleryMonth& month : model.months()) {
        for (const GalleryPhoto& photo : month.photos)
            found.append(photo.id.mid(home().size() + 1));
    }
    return found;
}

} // namespace

class GalleryModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        emptyUserFolders();
        // init() runs before each test function, so Portuguese is the default language unless a
        // test switches it.
        TestEnvironment::setSuiteText(QStringLiteral("Orvane.language"), QStringLiteral("pt"));
    }

    void hiddenLibraryPackageAndApplicationContentsAreLeftOut()
    {
        // Only praia.jpg and clip.mp4 should survive. The others sit in a hidden folder, are
        // hidden files, lie inside a .photoslibrary or .app package or a Library folder, or are
        // not media.
        made(QStringLiteral("Pictures/.cache/a.jpg"));
        made(QStringLiteral("Desktop/.b.png"));
        made(QStringLiteral("Pictures/Fotos.photoslibrary/originals/x.heic"));
        made(QStringLiteral("Downloads/Tool.app/Contents/Resources/icon.png"));
        made(QStringLiteral("Documents/Library/scan.png"));
        made(QStringLiteral("Documents/notas.txt"));
        made(QStringLiteral("Pictures/praia.jpg"), photoTakenAt("2024:03:10 12:00:00"));
        made(QStringLiteral("Downloads/clip.mp4"));
        GalleryModel model;
        loadAndWait(model);
        QStringList found = ids(model);
        // clip.mp4 has no EXIF date, so its place among the months is not fixed; sorting makes the
        // comparison independent of that order.
        found.sort();
        QCOMPARE(found, QStringList({QStringLiteral("Downloads/clip.mp4"), QStringLiteral("Pictures/praia.jpg")}));
        QCOMPARE(model.count(), 2);
        for (const GalleryMonth& month : model.months()) {
            for (const GalleryPhoto& photo : month.photos)
                QCOMPARE(photo.isVideo, photo.id.endsWith(QLatin1String(".mp4")));
        }
    }

    void photosAreGroupedByMonthNewestFirstWithTitlesInBothLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("pt") << "pt" << QStringList({QStringLiteral("Mar\u00E7o de 2024"), QStringLiteral("Dezembro de 2023")});
        QTest::newRow("en") << "en" << QStringList({QStringLiteral("March 2024"), QStringLiteral("December 2023")});
    }

    // Two of the three photos fall in March 2024, in different scope folders, so they share one
    // month. Month ids are year-month with no zero padding ("2024-3").
    void photosAreGroupedByMonthNewestFirstWithTitlesInBothLanguages()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, titles);
        TestEnvironment::setSuiteText(QStringLiteral("Orvane.language"), language);
        made(QStringLiteral("Pictures/natal.jpg"), photoTakenAt("2023:12:25 20:00:00"));
        made(QStringLiteral("Pictures/inicio.jpg"), photoTakenAt("2024:03:02 09:00:00"));
        made(QStringLiteral("Documents/fim.jpg"), photoTakenAt("2024:03:30 18:00:00"));
        GalleryModel model;
        loadAndWait(model);
        QCOMPARE(model.months().size(), 2);
        QCOMPARE(model.months().at(0).id, QStringLiteral("2024-3"));
        QCOMPARE(model.months().at(1).id, QStringLiteral("2023-12"));
        QCOMPARE(model.months().at(0).title, titles.at(0));
        QCOMPARE(model.months().at(1).title, titles.at(1));
        // Within March, fim.jpg (the 30th) comes before inicio.jpg (the 2nd), so photos are newest
        // first inside a month as well as across months.
        QCOMPARE(ids(model), QStringList({QStringLiteral("Documents/fim.jpg"), QStringLiteral("Pictures/inicio.jpg"),
                                          QStringLiteral("Pictures/natal.jpg")}));
        QCOMPARE(model.months().at(0).photos.at(0).date, QDateTime(QDate(2024, 3, 30), QTime(18, 0)));
    }

    void atMostFiveThousandAreKept()
    {
        // 30 folders of 200 empty PNG files make 6000 candidates. Each QFile is a temporary, so it
        // closes at the end of its statement.
        for (int folder = 0; folder < 30; ++folder) {
            const QString path = home() + QStringLiteral("/Pictures/lote%1").arg(folder);
            QDir().mkpath(path);
            for (int file = 0; file < 200; ++file)
                QFile(path + QStringLiteral("/foto%1.png").arg(file)).open(QIODevice::WriteOnly);
        }
        GalleryModel model;
        loadAndWait(model);
        QCOMPARE(model.count(), 5000);
        QCOMPARE(ids(model).size(), 5000);
    }

    void publishesMonthsThenCountThenLoading()
    {
        made(QStringLiteral("Pictures/a.jpg"), photoTakenAt("2024:01:01 10:00:00"));
        GalleryModel model;
        QStringList order;
        connect(&model, &GalleryModel::monthsChanged, &model, [&] { order.append(QStringLiteral("months")); });
        connect(&model, &GalleryModel::countChanged, &model, [&] { order.append(QStringLiteral("count")); });
        connect(&model, &GalleryModel::loadingChanged, &model, [&] { order.append(QStringLiteral("loading")); });
        // A freshly built model already reports loading() before load() is called.
        QVERIFY(model.loading());
        // A second load abandons the first walk: one publication only.
        model.load();
        loadAndWait(model);
        QTest::qWait(100);
        // The first two "loading" entries come from the two load() calls, one here and one inside
        // loadAndWait, even though loading() was already true. Only the last walk publishes months
        // and then count; the qWait(100) gives a late delivery from the abandoned walk time to
        // show up.
        QCOMPARE(order, QStringList({QStringLiteral("loading"), QStringLiteral("loading"), QStringLiteral("months"),
                                     QStringLiteral("count"), QStringLiteral("loading")}));
        QCOMPARE(model.count(), 1);
    }

    void aModelDestroyedDuringItsWalkPublishesNothing()
    {
        for (int folder = 0; folder < 20; ++folder)
            made(QStringLiteral("Pictures/p%1/foto.png").arg(folder));
        auto* model = new GalleryModel;
        model->load();
        delete model;
        // A walk that starts after it has finished its own delivery.
        GalleryModel later;
        loadAndWait(later);
        // One photo per folder, so 20 proves the later walk ran in full and received nothing from
        // the deleted model's walk.
        QCOMPARE(later.count(), 20);
    }

    // A photo is listed once whichever of two nested folders comes first in the scope order
    // (Pictures, Desktop, Downloads, Documents), by name or through a link.
    void nestedAndRepeatedFoldersAreWalkedOnce_data()
    {
        // userDirs becomes the user-dirs.dirs file, link names a folder that the DesktopLink
        // symlink points to, photos are the files to create, and scopes are the expected folders()
        // result in scope order.
        QTest::addColumn<QByteArray>("userDirs");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<QStringList>("scopes");
        // Desktop repeats Pictures and Documents lies inside Pictures, so only Pictures and the
        // default Downloads remain.
        QTest::newRow("inner folder listed later")
            << QByteArray("XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_DESKTOP_DIR=\"$HOME/Pictures\"\n"
                          "XDG_DOCUMENTS_DIR=\"$HOME/Pictures/Docs\"\n")
            << QString() << QStringList{QStringLiteral("Pictures/Docs/a.png"), QStringLiteral("Pictures/b.png")}
            << QStringList{QStringLiteral("Pictures"), QStringLiteral("Downloads")};
        // Desktop lies inside Documents, which is kept while Desktop is dropped, so a.png is still
        // reached through Documents.
        QTest::newRow("inner folder listed first")
            << QByteArray("XDG_DESKTOP_DIR=\"$HOME/Documents/Desktop\"\n")
            << QString() << QStringList{QStringLiteral("Documents/Desktop/a.png"), QStringLiteral("Documents/b.png")}
            << QStringList{QStringLiteral("Pictures"), QStringLiteral("Downloads"), QStringLiteral("Documents")};
        // Desktop is a symlink into Documents, so it is dropped as well, and a.png is found once
        // through Documents.
        QTest::newRow("inner folder through a link")
            << QByteArray("XDG_DESKTOP_DIR=\"$HOME/DesktopLink\"\n")
            << QStringLiteral("Documents/Desktop") << QStringList{QStringLiteral("Documents/Desktop/a.png")}
            << QStringList{QStringLiteral("Pictures"), QStringLiteral("Downloads"), QStringLiteral("Documents")};
    }
    void nestedAndRepeatedFoldersAreWalkedOnce()
    {
        QFETCH(QByteArray, userDirs);
        QFETCH(QString, link);
        QFETCH(QStringList, photos);
        QFETCH(QStringList, scopes);
        QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write(userDirs);
        dirs.close();
        for (const QString& photo : std::as_const(photos))
            made(photo);
        const QString linkPath = home() + QStringLiteral("/DesktopLink");
        if (!link.isEmpty())
            QVERIFY(QFile::link(home() + QLatin1Char('/') + link, linkPath));
        QStringList expected;
        for (const QString& scope : std::as_const(scopes))
            expected.append(home() + QLatin1Char('/') + scope);
        // folders() is run through TestFiles::onWorker and must already show the nested and
        // repeated folders removed.
        QCOMPARE(TestFiles::onWorker(&GalleryModel::folders), expected);
        GalleryModel model;
        loadAndWait(model);
        QCOMPARE(model.count(), photos.size());
        // Removes the link and the dirs file so that later tests start from the default user
        // folders.
        QFile::remove(linkPath);
        QFile::remove(dirs.fileName());
    }
};

PELMORA_TEST_MAIN(GalleryModelTest)
#include "tst_gallerymodel.moc"
