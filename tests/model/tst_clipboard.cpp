/*
 * Tests FileClipboard against the application clipboard: items written as a copy or a cut, the
 * formats other programs read, the cut marks other programs write, and names whose bytes are not
 * UTF-8. Each test first writes its own data through FileClipboard or sets QMimeData directly,
 * then reads it back through contents(). A cut is tied to the clipboard change that made it, as
 * cutChangeCount compared with changeCount shows.
 */
#include "TestEnvironment.h"
#include "model/FileClipboard.h"
#include "platform/Paths.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

using namespace Qt::StringLiterals;

class ClipboardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyAndCutCarryFileUrls()
    {
        // A space, a '#' and a non-ASCII letter test how paths survive as file URLs.
        const QStringList paths{QStringLiteral("/tmp/a b#1.txt"), QStringLiteral("/tmp/Relat\u00F3rio")};
        FileClipboard::writeItems(paths, false);
        QCOMPARE(FileClipboard::contents().urls, paths);
        QVERIFY(!FileClipboard::contents().cut);
        // After a copy, no change holds a cut, so cutChangeCount is -1.
        QCOMPARE(FileClipboard::cutChangeCount(), -1);
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/uri-list")));

        FileClipboard::writeItems(paths, true);
        QCOMPARE(FileClipboard::contents().urls, paths);
        QVERIFY(FileClipboard::contents().cut);
        // A cut records the change count of its own write.
        QCOMPARE(FileClipboard::cutChangeCount(), FileClipboard::changeCount());
    }

    void anyLaterWriteTurnsACutIntoACopy()
    {
        FileClipboard::writeItems({QStringLiteral("/tmp/cut")}, true);
        // Any later write of ours turns the earlier cut into a copy.
        FileClipboard::writeItems({QStringLiteral("/tmp/copied")}, false);
        QVERIFY(!FileClipboard::contents().cut);

        FileClipboard::writeItems({QStringLiteral("/tmp/cut")}, true);
        const int countAtCut = FileClipboard::changeCount();
        // QClipboard takes ownership of the mime data. Even with the same URL, this foreign write
        // counts as a new change, so it reads as a copy.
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
        // A path holding a single byte that is not valid UTF-8.
        const QString path = Paths::decoded("/tmp/caf\xe9 1.txt");
        FileClipboard::writeItems({path}, false);
        // That byte goes out as %E9 and the space as %20, with a CRLF line end.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/uri-list")),
                 QByteArray("file:///tmp/caf%E9%201.txt\r\n"));
        QCOMPARE(FileClipboard::contents().urls, QStringList{path});

        for (const QString& format : {QStringLiteral("text/uri-list"), QStringLiteral("x-special/gnome-copied-files")}) {
            auto* other = new QMimeData;
            // The GTK list needs a first line, "copy" or "cut", before its URIs.
            const QByteArray head = format == QLatin1String("text/uri-list") ? QByteArray() : QByteArray("copy\n");
            other->setData(format, head + "file:///tmp/caf%E9%201.txt\r\n");
            QGuiApplication::clipboard()->setMimeData(other);
            QCOMPARE(FileClipboard::contents().urls, QStringList{path});
        }
    }

    void textAndForeignFormats()
    {
        // Text is written as text alone: the paths in it are never read back as items.
        FileClipboard::writeText(QStringLiteral("/tmp/a\n/tmp/b"));
        QVERIFY(FileClipboard::contents().urls.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/tmp/a\n/tmp/b"));

        auto* gnome = new QMimeData;
        gnome->setData(QStringLiteral("x-special/gnome-copied-files"),
                       "cut\nfile:///tmp/with%20blank\nhttps://example.org/x\nfile:///tmp/b\n");
        QGuiApplication::clipboard()->setMimeData(gnome);
        const FileClipboard::Contents read = FileClipboard::contents();
        QCOMPARE(read.urls, (QStringList{QStringLiteral("/tmp/with blank"), QStringLiteral("/tmp/b")}));

        FileClipboard::clear();
        QVERIFY(FileClipboard::contents().urls.isEmpty());
    }

    // Other file managers mark a cut in the contents; a paste of it moves, anything else copies.
    void otherProgramsCuts_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("cut");
        // GTK marks a cut in the list's first line, Qt with a "1" flag, and a "cut" in plain text
        // means nothing.
        QTest::newRow("gtk cut") << u"x-special/gnome-copied-files"_s << QByteArray("cut\nfile:///tmp/b") << true;
        QTest::newRow("gtk copy") << u"x-special/gnome-copied-files"_s << QByteArray("copy\nfile:///tmp/b") << false;
        QTest::newRow("qt cut") << u"application/x-kde-cutselection"_s << QByteArray("1") << true;
        QTest::newRow("qt copy") << u"application/x-kde-cutselection"_s << QByteArray("0") << false;
        QTest::newRow("uris alone") << u"text/plain"_s << QByteArray("cut") << false;
    }
    void otherProgramsCuts()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QFETCH(bool, cut);
        auto* other = new QMimeData;
        // setUrls supplies the URI list, so every row reads the same path.
        other->setUrls({QUrl(u"file:///tmp/b"_s)});
        other->setData(format, data);
        QGuiApplication::clipboard()->setMimeData(other);
        const FileClipboard::Contents read = FileClipboard::contents();
        QCOMPARE(read.urls, QStringList{u"/tmp/b"_s});
        QCOMPARE(read.cut, cut);
    }

    // What other programs read: the URIs, GTK's list with its first line, Qt's cut flag, and
    // the paths themselves, undecorated, as text.
    void writtenForOtherPrograms_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("copy") << false;
        QTest::newRow("cut") << true;
    }
    void writtenForOtherPrograms()
    {
        QFETCH(bool, cut);
        const QStringList paths{u"/tmp/with blank"_s, Paths::decoded("/tmp/caf\xe9")};
        FileClipboard::writeItems(paths, cut);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->data(u"x-special/gnome-copied-files"_s),
                 QByteArray(cut ? "cut" : "copy") + "\nfile:///tmp/with%20blank\nfile:///tmp/caf%E9");
        // On a copy the flag is absent, which reads as empty data.
        QCOMPARE(data->data(u"application/x-kde-cutselection"_s), cut ? QByteArray("1") : QByteArray());
        QCOMPARE(data->text(), paths.join(u'\n'));
        QCOMPARE(FileClipboard::contents().cut, cut);
    }
};

PELMORA_TEST_MAIN(ClipboardTest)
#include "tst_clipboard.moc"
