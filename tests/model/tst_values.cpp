/*
 * Checks the value types shared across the program: the size of the English translation table,
 * equality and hashing of places and file items under Unicode canonical equivalence, place and
 * view mode titles in Portuguese and English, and view mode raw values. The tests that read titles
 * set the suite text "Orvane.language" themselves, and cleanup clears it after each test, so no
 * test depends on the language another one left behind.
 */
#include "TestEnvironment.h"
#include "model/FileItem.h"
#include "model/Lang.h"
#include "model/Place.h"
#include "model/TarrowStrings.h"
#include "model/ViewMode.h"
#include "platform/Settings.h"

#include <QDir>
#include <QGuiApplication>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {
// The base item for every equality row: each row copies it and changes one field, so a failing row
// points at that field.
FileItem sample()
{
    FileItem item;
    item.id = QStringLiteral("/a/Relat\u00F3rio.mp4");
    item.name = QStringLiteral("Relat\u00F3rio.mp4");
    item.size = 1200;
    // A fixed UTC instant, so the "newer date" row differs from it by exactly one second and
    // nothing else.
    item.modified = QDateTime(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC);
    item.kind = QStringLiteral("V\u00EDdeo MPEG-4");
    return item;
}
} // namespace

class ValuesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void translationTableHasEveryPair()
    {
        // Pins the number of English pairs; adding or removing a pair means changing 133 along
        // with it.
        QCOMPARE(TarrowStrings::en().size(), 133);
    }

    void placesCompareSearchQueriesUnderCanonicalEquivalence()
    {
        // The same word twice, once with the precomposed "ó" and once as "o" followed by a
        // combining acute accent; the two strings differ in code units but are canonically
        // equivalent.
        const QString composed = QStringLiteral("Relat\u00F3rio");
        const QString decomposed = QStringLiteral("Relato\u0301rio");
        QVERIFY(Place::search(composed, QStringLiteral("/a")) == Place::search(decomposed, QStringLiteral("/a")));
        // Equal places must also hash equal, or a hashed container could hold both forms as two
        // different keys.
        QCOMPARE(qHash(Place::search(composed, QStringLiteral("/a"))), qHash(Place::search(decomposed, QStringLiteral("/a"))));
        QVERIFY(Place::search(composed, QStringLiteral("/a")) != Place::search(composed, QStringLiteral("/b")));
        // Only canonical equivalence is ignored: a difference in letter case still makes two
        // searches different places.
        QVERIFY(Place::search(QStringLiteral("rel"), QStringLiteral("/a")) != Place::search(QStringLiteral("Rel"), QStringLiteral("/a")));
    }

    // Qt Test runs this after every test function, so a language set by one test is cleared before
    // the next one starts.
    void cleanup()
    {
        TestEnvironment::setSuiteText(QStringLiteral("Orvane.language"), std::nullopt);
    }

    void fileItemEquality_data()
    {
        QTest::addColumn<FileItem>("other");
        QTest::addColumn<bool>("equal");
        const FileItem item = sample();
        // Only the name is rewritten in decomposed form; the row expects equality, so the
        // comparison must not be a plain code unit match.
        FileItem nfdName = item;
        nfdName.name = QStringLiteral("Relato\u0301rio.mp4");
        FileItem nfdKind = item;
        nfdKind.kind = QStringLiteral("Vi\u0301deo MPEG-4");
        QTest::newRow("same") << item << true;
        QTest::newRow("NFD name") << nfdName << true;
        QTest::newRow("NFD kind") << nfdKind << true;
        FileItem renamed = item;
        renamed.name = QStringLiteral("relat\u00F3rio.mp4");
        QTest::newRow("name in another case") << renamed << false;
        FileItem touched = item;
        touched.modified = item.modified.addSecs(1);
        QTest::newRow("newer date") << touched << false;
        FileItem grown = item;
        grown.size = item.size + 1;
        QTest::newRow("other size") << grown << false;
        FileItem folder = item;
        folder.isFolder = true;
        QTest::newRow("folder") << folder << false;
        FileItem moved = item;
        moved.id = QStringLiteral("/b/Relat\u00F3rio.mp4");
        QTest::newRow("other path") << moved << false;
    }
    void fileItemEquality()
    {
        QFETCH(FileItem, other);
        QFETCH(bool, equal);
        QCOMPARE(sample() == other, equal);
        // The hashes are compared only for equal pairs, because unequal items are allowed to share
        // a hash.
        if (equal)
            QCOMPARE(qHash(sample()), qHash(other));
    }

    void placeTitles_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("portuguese");
        QTest::addColumn<QString>("english");
        const QString documents = QDir::homePath() + QStringLiteral("/Documents");
        QTest::newRow("home") << Place::home() << QStringLiteral("Início") << QStringLiteral("Home");
        QTest::newRow("this computer") << Place::thisPC() << QStringLiteral("Este Computador") << QStringLiteral("This PC");
        QTest::newRow("gallery") << Place::gallery() << QStringLiteral("Galeria") << QStringLiteral("Gallery");
        // A folder's title is the last component of its path, the same in both languages.
        QTest::newRow("folder") << Place::folder(documents) << QStringLiteral("Documents") << QStringLiteral("Documents");
        // A folder named "Galeria" keeps its name in English as well: a folder name is never taken
        // for a text to translate.
        QTest::newRow("folder named like a text") << Place::folder(QStringLiteral("/srv/Galeria"))
                                                  << QStringLiteral("Galeria") << QStringLiteral("Galeria");
        QTest::newRow("search") << Place::search(QStringLiteral("relatorio"), documents)
                                << QStringLiteral("Resultados de \u201Crelatorio\u201D em Documents")
                                << QStringLiteral("Search results for \u201Crelatorio\u201D in Documents");
        // The query keeps its spaces and case exactly as given, and the folder part shows only
        // "x", the last component of "/srv/x".
        QTest::newRow("search keeps the query") << Place::search(QStringLiteral("  Em Dia "), QStringLiteral("/srv/x"))
                                                << QStringLiteral("Resultados de \u201C  Em Dia \u201D em x")
                                                << QStringLiteral("Search results for \u201C  Em Dia \u201D in x");
    }
    void placeTitles()
    {
        QFETCH(Place, place);
        QFETCH(QString, portuguese);
        QFETCH(QString, english);
        // The same place is read under two languages, which shows the title is looked up from the
        // setting each time it is asked for.
        TestEnvironment::setSuiteText(QStringLiteral("Orvane.language"), QStringLiteral("pt"));
        QCOMPARE(place.title(), portuguese);
        // Read again after the setting changed: the title follows at once.
        TestEnvironment::setSuiteText(QStringLiteral("Orvane.language"), QStringLiteral("en"));
        QCOMPARE(place.title(), english);
    }

    void placeEquality()
    {
        QVERIFY(Place::folder(QStringLiteral("/a")) == Place::folder(QStringLiteral("/a")));
        QVERIFY(Place::folder(QStringLiteral("/a")) != Place::search(QString(), QStringLiteral("/a")));
        // A default-constructed Place is expected to equal the home place.
        QVERIFY(Place::home() == Place());
        QVERIFY(Place::home() != Place::thisPC());
        QVERIFY(Place::thisPC() != Place::gallery());
        QCOMPARE(qHash(Place::gallery()), qHash(Place::gallery()));
    }

    void viewModes()
    {
        TestEnvironment::setSuiteText(QStringLiteral("Orvane.language"), QStringLiteral("en"));
        QStringList raw;
        QStringList titles;
        // The order of allCases is the order pinned by the two lists compared below.
        for (ViewMode mode : ViewMode::allCases()) {
            raw.append(mode.rawValue());
            titles.append(mode.title());
            QCOMPARE(mode.id(), mode.rawValue());
            QCOMPARE(ViewMode::fromRawValue(mode.rawValue()), mode);
        }
        QCOMPARE(raw, (QStringList{u"details"_s, u"list"_s, u"mediumIcons"_s, u"largeIcons"_s, u"extraLargeIcons"_s}));
        QCOMPARE(titles, (QStringList{u"Details"_s, u"List"_s, u"Medium icons"_s, u"Large icons"_s, u"Extra large icons"_s}));
        TestEnvironment::setSuiteText(QStringLiteral("Orvane.language"), QStringLiteral("pt"));
        QCOMPARE(ViewMode(ViewMode::extraLargeIcons).title(), QStringLiteral("Ícones extragrandes"));
        // An empty string or an unknown word yields no view mode rather than a default one.
        QVERIFY(!ViewMode::fromRawValue(QString()));
        QVERIFY(!ViewMode::fromRawValue(QStringLiteral("tiles")));
    }

    void viewModeRawValuesAreCaseSensitive()
    {
        // Matching is exact: "Details" with a capital letter is rejected, while "largeIcons" in
        // its stored case is accepted.
        QVERIFY(!ViewMode::fromRawValue(QStringLiteral("Details")));
        QCOMPARE(ViewMode::fromRawValue(QStringLiteral("largeIcons")).value(), ViewMode(ViewMode::largeIcons));
    }
};

PELMORA_TEST_MAIN(ValuesTest)
#include "tst_values.moc"
