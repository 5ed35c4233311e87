#include "TestEnvironment.h"
#include "model/FileClipboard.h"
#include "platform/Paths.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

class ClipboardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyAndCutCarryFileUrls()
    {
        const QStringList paths{QStringLiteral("/tmp/a b#1.txt"), QStringLiteral("/tmp/Relat\u00F3rio")};
        FileClipboard::writeItems(paths, false);
        QCOMPARE(FileClipboard::contents().urls, paths);
        QVERIFY(!FileClipboard::contents().cut);
        QCOMPARE(FileClipboard::cutChangeCount(), -1);
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/uri-list")));

        FileClipboard::writeItems(paths, true);
        QCOMPARE(FileClipboard::contents().urls, paths);
        QVERIFY(FileClipboard::contents().cut);
        QCOMPARE(FileClipboard::cutChangeCount(), FileClipboard::changeCount());
    }

    void anyLaterWriteTurnsACutIntoACopy()
    {
        FileClipboard::writeItems({QStringLiteral("/tmp/cut")}, true);
        FileClipboard::writeItems({QStringLiteral("/tmp/copied")}, false);
        QVERIFY(!FileClipboard::contents().cut);

        FileClipboard::writeItems({QStringLiteral("/tmp/cut")}, true);
        const int countAtCut = FileClipboard::changeCount();
        auto* other = new QMimeData;
        other->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/cut"))});
        QGuiApplication::clipboard()->setMimeData(other);
        QVERIFY(FileClipboard::changeCount() > countAtCut);
        QCOMPARE(FileClipboard::contents().urls, QStringList{QStringLiteral("/tmp/cut")});
        QVERIFY(!FileClipboard::contents().cut);
    }

    // A name that is not UTF-8 goes out as its own bytes, percent-encoded, and such bytes
    // written by another program come back as that name.
    void urisCarryTheBytesOfNamesThatAreNotUtf8()
    {
        const QString path = Paths::decoded("/tmp/caf\xe9 1.txt");
        FileClipboard::writeItems({path}, false);
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/uri-list")),
                 QByteArray("file:///tmp/caf%E9%201.txt\r\n"));
        QCOMPARE(FileClipboard::contents().urls, QStringList{path});

        for (const QString& format : {QStringLiteral("text/uri-list"), QStringLiteral("x-special/gnome-copied-files")}) {
            auto* other = new QMimeData;
            const QByteArray head = format == QLatin1String("text/uri-list") ? QByteArray() : QByteArray("copy\n");
            other->setData(format, head + "file:///tmp/caf%E9%201.txt\r\n");
            QGuiApplication::clipboard()->setMimeData(other);
            QCOMPARE(FileClipboard::contents().urls, QStringList{path});
        }
    }

    void textAndForeignFormats()
    {
        FileClipboard::writeText(QStringLiteral("/tmp/a\n/tmp/b"));
        QVERIFY(FileClipboard::contents().urls.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/tmp/a\n/tmp/b"));

        auto* gnome = new QMimeData;
        gnome->setData(QStringLiteral("x-special/gnome-copied-files"),
                       "cut\nfile:///tmp/with%20blank\nhttps://example.org/x\nfile:///tmp/b\n");
        QGuiApplication::clipboard()->setMimeData(gnome);
        const FileClipboard::Contents read = FileClipboard::contents();
        QCOMPARE(read.urls, (QStringList{QStringLiteral("/tmp/with blank"), QStringLiteral("/tmp/b")}));
        QVERIFY2(!read.cut, "another program's cut is pasted as a copy");

        FileClipboard::clear();
        QVERIFY(FileClipboard::contents().urls.isEmpty());
    }
};

PELMORA_TEST_MAIN(ClipboardTest)
#include "tst_clipboard.moc"
