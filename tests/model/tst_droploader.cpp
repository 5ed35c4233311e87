/*
 * Tests FileDropLoader::urls, which takes a drop's mime data, keeps only local file paths in drop
 * order, and hands them to a callback later, once and only while its receiver object still exists.
 * The checks use QTRY because delivery happens after the call returns.
 */
#include "TestEnvironment.h"
#include "model/FileDropLoader.h"
#include "platform/Paths.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <memory>

class DropLoaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handsBackLocalFilesInDropOrderLater()
    {
        QMimeData data;
        // The https URL is skipped, the trailing slash of "/tmp/a/" is dropped, and "#" stays part
        // of the name.
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/z b")), QUrl(QStringLiteral("https://example.org/a")),
                      QUrl::fromLocalFile(QStringLiteral("/tmp/a/")), QUrl::fromLocalFile(QStringLiteral("/tmp/m#1"))});
        QList<QStringList> calls;
        QObject receiver;
        FileDropLoader::urls(&data, &receiver, [&](const QStringList& paths) { calls.append(paths); });
        QVERIFY2(calls.isEmpty(), "the drop event returns before the paths are handed on");
        QTRY_COMPARE(calls.size(), 1);
        QCOMPARE(calls.first(), (QStringList{QStringLiteral("/tmp/z b"), QStringLiteral("/tmp/a"), QStringLiteral("/tmp/m#1")}));
    }

    // Another program's drag names a file that is not UTF-8 by its percent-encoded bytes.
    void readsTheBytesOfDroppedUris()
    {
        QMimeData data;
        // Raw percent-encoded bytes, as another program writes them, each decoded to the matching
        // bytes of a path.
        data.setData(QStringLiteral("text/uri-list"), "file:///tmp/caf%E9.txt\r\nfile:///tmp/%FF\r\n");
        QStringList received;
        QObject receiver;
        FileDropLoader::urls(&data, &receiver, [&](const QStringList& paths) { received = paths; });
        QTRY_COMPARE(received, (QStringList{Paths::decoded("/tmp/caf\xe9.txt"), Paths::decoded("/tmp/\xff")}));
    }

    void nothingLocalOrAGoneReceiverCallsNothing()
    {
        int calls = 0;
        QObject receiver;
        QMimeData text;
        text.setText(QStringLiteral("/tmp/a"));
        // Of four calls, only the last delivers anything: text alone, empty data and a receiver
        // destroyed before delivery each give no callback.
        FileDropLoader::urls(&text, &receiver, [&](const QStringList&) { ++calls; });
        QMimeData empty;
        FileDropLoader::urls(&empty, &receiver, [&](const QStringList&) { ++calls; });
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a"))});
        auto gone = std::make_unique<QObject>();
        FileDropLoader::urls(&files, gone.get(), [&](const QStringList&) { ++calls; });
        gone.reset();
        FileDropLoader::urls(&files, &receiver, [&](const QStringList&) { ++calls; });
        QTRY_COMPARE(calls, 1);
        // One more round of events shows that no late delivery follows.
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
    }
};

PELMORA_TEST_MAIN(DropLoaderTest)
#include "tst_droploader.moc"
