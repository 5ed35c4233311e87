/*
 * Checks the text and path helpers: tooltip text, blank trimming, extension splitting, canonical
 * equality, path canonicalisation, the byte-exact mapping between file names, QString and file
 * URIs, tails that share a string's memory, and collation keys. Most cases are data-driven, each
 * row giving an input and its expected result. Several compare against an independent reference:
 * QTextDocument for tooltips, raw POSIX calls for names, and Text::standardCollator for keys.
 */
#include "TestEnvironment.h"
#include "platform/CollationKeys.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What a tooltip shows is the text itself, whatever markup it seems to hold.
    void plainToolTip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a name that looks like a heading") << QStringLiteral("<h1>BIG");
        QTest::newRow("a closed tag with an entity") << QStringLiteral("<b>a</b> &amp; b.txt");
        QTest::newRow("two lines and inner blanks") << QStringLiteral("<i>x  y\nz</i>");
        QTest::newRow("plain") << QStringLiteral("foto 1.jpg");
    }
    void plainToolTip()
    {
        QFETCH(QString, text);
        const QString tip = Text::plainToolTip(text);
        // A tip Qt would not take as rich text is shown as it is and must equal the input;
        // otherwise it is rendered as HTML, and the rendered plain text must still equal the
        // input, with every tag, entity, newline and doubled space coming through as written.
        if (!Qt::mightBeRichText(tip)) {
            QCOMPARE(tip, text);
            return;
        }
        QTextDocument shown;
        shown.setHtml(tip);
        QCOMPARE(shown.toPlainText(), text);
    }

    void trimBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("spaces") << QStringLiteral("  foto ") << QStringLiteral("foto");
        QTest::newRow("tabs") << QStringLiteral("\tfoto\t") << QStringLiteral("foto");
        // U+00A0 and U+3000 are space separators and trim like spaces and tabs; line feeds,
        // carriage returns and U+2028 are line breaks and stay, at either end.
        QTest::newRow("space separators") << QStringLiteral("\u00A0foto\u3000") << QStringLiteral("foto");
        QTest::newRow("inner blanks stay") << QStringLiteral(" a  b ") << QStringLiteral("a  b");
        QTest::newRow("line feeds stay") << QStringLiteral("\nfoto\n") << QStringLiteral("\nfoto\n");
        QTest::newRow("carriage return stays") << QStringLiteral("foto\r") << QStringLiteral("foto\r");
        QTest::newRow("line separator stays") << QStringLiteral(" foto\u2028") << QStringLiteral("foto\u2028");
        // Text made of blanks only trims to empty.
        QTest::newRow("only blanks") << QStringLiteral(" \t ") << QString();
    }
    void trimBlanks()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(Text::trimBlanks(text), trimmed);
    }

    void extension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << QStringLiteral("Foto.jpg") << QStringLiteral("jpg") << QStringLiteral("Foto");
        // Only the part after the last dot is the extension, and a name whose only dot leads it
        // has none and is its own base.
        QTest::newRow("last one only") << QStringLiteral("dados.tar.gz") << QStringLiteral("gz") << QStringLiteral("dados.tar");
        QTest::newRow("leading dot") << QStringLiteral(".config") << QString() << QStringLiteral(".config");
        QTest::newRow("hidden with one") << QStringLiteral(".notas.txt") << QStringLiteral("txt") << QStringLiteral(".notas");
        QTest::newRow("none") << QStringLiteral("LEIAME") << QString() << QStringLiteral("LEIAME");
    }
    void extension()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, base);
        QCOMPARE(Text::extension(name), extension);
        QCOMPARE(Text::baseName(name), base);
    }

    void equalityIsCanonicalEquivalence()
    {
        // A precomposed o with acute and an o followed by the combining acute are canonically
        // equivalent and so equal; a difference in case is not.
        QVERIFY(Text::equal(QStringLiteral("Relat\u00F3rio"), QStringLiteral("Relato\u0301rio")));
        QVERIFY(!Text::equal(QStringLiteral("relatorio"), QStringLiteral("Relatorio")));
        // Compatibility forms are different texts: the ellipsis is not three full stops.
        QVERIFY(!Text::equal(QStringLiteral("\u2026"), QStringLiteral("...")));
    }

    void canonical_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("trailing slash") << QStringLiteral("/home/ana/") << QStringLiteral("/home/ana");
        // Doubled slashes, single dots and a trailing .. all go: //home/./ana//x/.. becomes
        // /home/ana.
        QTest::newRow("doubled and dotted") << QStringLiteral("//home/./ana//x/..") << QStringLiteral("/home/ana");
        // A relative or empty path has no canonical form and gives an empty string.
        QTest::newRow("relative") << QStringLiteral("Documents") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("url characters") << QStringLiteral("/a/#1?.txt") << QStringLiteral("/a/#1?.txt");
    }
    void canonical()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(Paths::canonical(path), expected);
        // Each canonical path must also come back unchanged from its file URL, with # and ? kept
        // as part of the name.
        if (!expected.isEmpty())
            QCOMPARE(Paths::fromUrl(Paths::toUrl(expected)), expected);
    }

    void namesSurviveTheRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each row's bytes, valid UTF-8 or not, must decode to a QString and encode back to
        // exactly the same bytes; cut sequences, overlong forms, encoded surrogates and code
        // points past U+10FFFF are all invalid UTF-8 and must survive too.
        QTest::newRow("utf-8") << QByteArray("/tmp/Relat\xc3\xb3rio \xf0\x9f\x93\x81");
        QTest::newRow("latin-1") << QByteArray("/tmp/relat\xf3rio");
        QTest::newRow("stray bytes") << QByteArray("/tmp/\xff\xfe");
        QTest::newRow("cut sequence") << QByteArray("/tmp/a\xc3");
        QTest::newRow("overlong slash") << QByteArray("/tmp/\xc0\xaf");
        QTest::newRow("encoded surrogate") << QByteArray("/tmp/\xed\xa0\x80");
        QTest::newRow("beyond unicode") << QByteArray("/tmp/\xf4\x90\x80\x80");
    }
    void namesSurviveTheRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(Paths::encoded(Paths::decoded(bytes)), bytes);
    }

    // Other programs read a file URI's bytes as the name's bytes; a name that is not UTF-8
    // must go out and come back as itself, from the encoded form and from the text form that
    // a text/uri-list is parsed into.
    void pathsBecomeUrisOfTheirOwnBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("uri");
        // Each byte is escaped as itself: the two UTF-8 bytes of the accented letter give %C3%B3
        // and a lone non-UTF-8 byte gives a single escape; #, ? and % become %23, %3F and %25 so
        // they stay part of the name.
        QTest::newRow("utf-8") << QByteArray("/tmp/Relat\xc3\xb3rio a") << QByteArray("file:///tmp/Relat%C3%B3rio%20a");
        QTest::newRow("latin-1") << QByteArray("/tmp/relat\xf3rio") << QByteArray("file:///tmp/relat%F3rio");
        QTest::newRow("stray bytes") << QByteArray("/tmp/\xff\xfe/x") << QByteArray("file:///tmp/%FF%FE/x");
        QTest::newRow("url characters") << QByteArray("/a/#1?%.txt") << QByteArray("file:///a/%231%3F%25.txt");
        QTest::newRow("root") << QByteArray("/") << QByteArray("file:///");
    }
    void pathsBecomeUrisOfTheirOwnBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, uri);
        // The same decoded path is checked in both directions, out to an encoded URI and back from
        // it.
        const QString path = Paths::decoded(bytes);
        QCOMPARE(Paths::toUrl(path).toEncoded(), uri);
        QCOMPARE(Paths::fromUrl(QUrl::fromEncoded(uri)), path);
        // The URI is pure ASCII, so fromLatin1 gives its text form; parsed from text, as a
        // text/uri-list is, it must yield the same path as the encoded form.
        QCOMPARE(Paths::fromUrl(QUrl(QString::fromLatin1(uri))), path);
    }

    void onlyLocalFileUrisArePaths_data()
    {
        QTest::addColumn<QByteArray>("uri");
        QTest::addColumn<QString>("path");
        QTest::newRow("local host") << QByteArray("file://localhost/tmp/a") << QStringLiteral("/tmp/a");
        QTest::newRow("another host") << QByteArray("file://server/share/a") << QString();
        QTest::newRow("another scheme") << QByteArray("https://example.org/a") << QString();
        QTest::newRow("relative") << QByteArray("file:Documents") << QString();
        // A percent-encoded NUL gives no path at all, even though the .. after it would remove the
        // segment that holds it.
        QTest::newRow("encoded NUL") << QByteArray("file:///tmp/a%00/../b") << QString();
    }
    void onlyLocalFileUrisArePaths()
    {
        QFETCH(QByteArray, uri);
        QFETCH(QString, path);
        QCOMPARE(Paths::fromUrl(QUrl::fromEncoded(uri)), path);
    }

    void aNonUtf8NameCanBeReachedAgain()
    {
        QTemporaryDir folder;
        const QByteArray name("relat\xf3rio\xff.txt");
        const QByteArray made = Paths::encoded(folder.path()) + '/' + name;
        // The name is not valid UTF-8, so the file is made through open with raw bytes; O_EXCL
        // makes the call fail rather than reuse an existing file.
        const int fd = ::open(made.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);

        DIR* dir = ::opendir(Paths::encoded(folder.path()).constData());
        QVERIFY(dir);
        QString listed;
        while (const dirent* entry = ::readdir(dir)) {
            // The fresh folder holds only this file, so skipping names that begin with a dot
            // leaves just its name.
            if (entry->d_name[0] != '.')
                listed = Paths::decoded(entry->d_name);
        }
        ::closedir(dir);

        // The name decoded from the listing must rebuild a path whose parent is the folder again
        // and whose encoded bytes stat finds.
        const QString path = Paths::child(folder.path(), listed);
        QCOMPARE(Paths::parent(path), folder.path());
        struct stat info {};
        QCOMPARE(::stat(Paths::encoded(path).constData(), &info), 0);
        // Two names that differ only in their stray bytes stay two names.
        QVERIFY(Paths::decoded("a\xfe") != Paths::decoded("a\xff"));
    }

    // A tail shares its text's memory and still behaves as a string of its own.
    void aSharedTailIsAStringOfItsOwn()
    {
        QString path = u"/pasta/Relatório final.txt"_s;
        // 19 is the length of Relatório final.txt, which ends path, so the tail's data must start
        // 19 units before path's end and still be followed by a terminating 0.
        QString name = Text::sharedTail(path, 19);
        QCOMPARE(name, u"Relatório final.txt"_s);
        QCOMPARE(name.constData(), path.constData() + path.size() - 19);
        QCOMPARE(name.utf16()[name.size()], char16_t(0));

        // Changing path after the tail is taken leaves the tail's text as it was, clearing path
        // leaves the tail alive, and appending to the tail behaves as on any string.
        path.replace(0, 1, u"X"_s);
        QCOMPARE(path, u"Xpasta/Relatório final.txt"_s);
        QCOMPARE(name, u"Relatório final.txt"_s);
        path = QString();
        name.append(u" (2)"_s);
        QCOMPARE(name, u"Relatório final.txt (2)"_s);
        // A tail of length 0 is empty.
        QCOMPARE(Text::sharedTail(u"abc"_s, 0), QString());
    }

    // A sort by keys gives the order of the standard comparison, pair by pair: numbers, case,
    // accents, composed and decomposed forms, punctuation, texts whose keys outgrow the first
    // guess of their length, and the empty text.
    void keysOrderTextsAsTheStandardComparison()
    {
        const QStringList texts = {
            u"foto 10.jpg"_s, u"foto 2.jpg"_s, u"Foto 2.jpg"_s, u"foto 02.jpg"_s, u"Relatório final"_s,
            u"relatorio final"_s, u"Relato\u0301rio final"_s, u"Ábaco"_s, u"abaco"_s, u"Zebra"_s, u"zebra"_s,
            u"_config"_s, u"-traço"_s, u".oculto"_s, u"ação"_s, u"acao"_s, u"日本語"_s, u"\U0001F600 rosto"_s,
            u"\uFDFA\uFDFA\uFDFA"_s, u"x"_s.repeated(300), u""_s, u"9"_s, u"10"_s, u"pasta 0001"_s, u"pasta 1"_s,
        };
        // Keys are returned as pointers into storage this object keeps, so every key is made
        // before any comparison.
        CollationKeys keys;
        std::vector<const char*> made;
        for (const QString& text : texts)
            made.push_back(keys.add(text));
        const QCollator collator = Text::standardCollator();
        // Only signs are compared because keys and collator may return different magnitudes; sign
        // maps any value to -1, 0 or 1.
        const auto sign = [](int value) { return (value > 0) - (value < 0); };
        for (qsizetype a = 0; a < texts.size(); ++a) {
            for (qsizetype b = 0; b < texts.size(); ++b) {
                // All 25 x 25 ordered pairs are checked, each text against itself too, and a
                // failing pair is printed.
                QVERIFY2(sign(CollationKeys::compare(made[size_t(a)], made[size_t(b)]))
                             == sign(collator.compare(texts.at(a), texts.at(b))),
                         qPrintable(texts.at(a) + u" / "_s + texts.at(b)));
            }
        }
        // Keys stay where they were made while many more fill further blocks.
        const std::vector<const char*> first = made;
        // The first key's bytes are copied before 50,000 more keys are added and compared
        // afterwards with what its pointer shows, so earlier keys must never move or be
        // overwritten.
        const QByteArray firstKey(first.front());
        const char* previous = keys.add(u"nome 0"_s);
        for (int n = 1; n < 50000; ++n) {
            const char* key = keys.add(u"nome %1"_s.arg(n));
            // Each key must sort after the one before, which needs numeric order of the digits:
            // nome 9 before nome 10, and nome 99 before nome 100.
            QVERIFY(CollationKeys::compare(previous, key) < 0);
            previous = key;
        }
        QCOMPARE(QByteArray(first.front()), firstKey);
    }
};

PELMORA_TEST_MAIN(TextTest)
#include "tst_text.moc"
