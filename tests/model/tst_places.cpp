/*
 * Tests Places: standard folders, the quick-access pin list and its first-run defaults, pinning,
 * unpinning and reordering, display names and friendly paths. Tests write settings keys directly
 * and read them back through Places. init removes both pin keys, the user-dirs file and the
 * standard home folders, so each function starts as on a first run. A temporary root holds folders
 * A to E and a file, and letters and paths convert between strings such as "ABC" and full paths,
 * so list checks stay short. A QSignalSpy on Notifications::pinsChanged counts how many times a
 * change is posted.
 */
#include "TestEnvironment.h"
#include "model/Places.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// Key of the current pin list that Places reads and writes.
const QString kQuickAccess = QStringLiteral("Tarrow.quickAccess");
// Key of the older pin list, used only while kQuickAccess is absent.
const QString kOlderPins = QStringLiteral("Tarrow.pins");
// The standard folders init deletes from home. standardFolders shows Places::standard() listing
// those that exist in this order, whatever order they were made in.
const QStringList kStandardNames{u"Desktop"_s, u"Downloads"_s, u"Documents"_s, u"Pictures"_s, u"Music"_s, u"Videos"_s};

QString inHome(const QString& name)
{
    return Places::home() + QLatin1Char('/') + name;
}

QString userDirsFile()
{
    // The user-dirs file under XDG_CONFIG_HOME; standardFolders writes one to turn a standard
    // folder off.
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs");
}

// Settings and QSettings serve a file they wrote themselves from memory, with every value as
// it was set. Once the writes are in the file, a change of size makes the next settings object
// parse it again, as a new start would, and see what the file really holds: an empty list as
// an invalid value, a list of one as a text.
void readSettingsAgainFromDisk()
{
    // Flushing first makes the appended newline land after every pending write.
    Settings::flush();
    QFile file(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvane/Pelmora.conf"));
    QVERIFY(file.open(QIODevice::Append));
    // A newline changes the file's size without changing any stored value.
    file.write("\n");
    file.close();
    Settings::reloadForTesting();
}
} // namespace

class PlacesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Folders A to E, a file and a path that does not exist, made once.
    QString folder(char letter) const { return Paths::child(m_root.path(), QString(QLatin1Char(letter))); }
    QString file() const { return Paths::child(m_root.path(), QStringLiteral("notes.txt")); }
    QString missing() const { return Paths::child(m_root.path(), QStringLiteral("gone")); }

    // The pinned list with folder letters for paths, for readable comparisons.
    QString letters(const QStringList& paths) const
    {
        // Entries outside the temporary root show as "?", so stray paths appear in a comparison
        // instead of vanishing.
        QString text;
        for (const QString& path : paths)
            text += Paths::parent(path) == m_root.path() ? Paths::fileName(path) : QStringLiteral("?");
        return text;
    }
    QStringList paths(const QString& letters) const
    {
        QStringList list;
        // Only the ASCII letters A to E are used, so toLatin1 keeps each one.
        for (QChar letter : letters)
            list.append(folder(letter.toLatin1()));
        return list;
    }
    // Writes the key directly, bypassing Places, so pin and move tests start from an exact list,
    // duplicates included.
    void store(const QString& letters) const { Settings::setValue(kQuickAccess, paths(letters)); }

private Q_SLOTS:
    // Made once for the class; init never touches the temporary root.
    void initTestCase()
    {
        for (char letter : {'A', 'B', 'C', 'D', 'E'})
            QVERIFY(QDir().mkpath(folder(letter)));
        QFile notes(file());
        QVERIFY(notes.open(QIODevice::WriteOnly));
    }

    void init()
    {
        Settings::remove(kQuickAccess);
        Settings::remove(kOlderPins);
        QFile::remove(userDirsFile());
        for (const QString& name : kStandardNames)
            QDir(inHome(name)).removeRecursively();
        QDir(inHome(QStringLiteral("Library"))).removeRecursively();
    }

    void standardFolders()
    {
        // With no standard folder present, the list is empty.
        QVERIFY(Places::standard().isEmpty());
        for (const QString& name : {QStringLiteral("Videos"), QStringLiteral("Documents"), QStringLiteral("Desktop")})
            QVERIFY(QDir().mkpath(inHome(name)));
        QCOMPARE(Places::standard(), (QStringList{inHome(u"Desktop"_s), inHome(u"Documents"_s), inHome(u"Videos"_s)}));

        // A folder the user turned off points at home, which exists, yet is not a standard folder.
        QFile dirs(userDirsFile());
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // Pointing the documents entry at $HOME turns it off; Documents still exists on disk but
        // drops out of the list.
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME\"\n");
        dirs.close();
        QCOMPARE(Places::standard(), (QStringList{inHome(u"Desktop"_s), inHome(u"Videos"_s)}));
    }

    // On a first run the list is the existing standard folders, then the older pins that exist:
    // the missing one is dropped, but the older pin on Desktop still shows a second time. The
    // first toggle saves a new list with B appended and that second Desktop gone, and posts
    // pinsChanged once.
    void firstRunListsStandardFoldersThenOlderPins()
    {
        QVERIFY(QDir().mkpath(inHome(u"Desktop"_s)));
        QVERIFY(QDir().mkpath(inHome(u"Music"_s)));
        Settings::setValue(kOlderPins, QStringList{folder('A'), missing(), inHome(u"Desktop"_s)});
        QCOMPARE(Places::quickAccess(), (QStringList{inHome(u"Desktop"_s), inHome(u"Music"_s), folder('A'), inHome(u"Desktop"_s)}));

        QSignalSpy posted(&Notifications::shared(), &Notifications::pinsChanged);
        Places::togglePin(folder('B'));
        QCOMPARE(posted.count(), 1);
        QCOMPARE(Places::quickAccess(), (QStringList{inHome(u"Desktop"_s), inHome(u"Music"_s), folder('A'), folder('B')}));
        // From now on only the new list counts.
        Settings::remove(kOlderPins);
        // Once the new key exists, removing the older pins changes nothing.
        QCOMPARE(Places::quickAccess().size(), 4);
    }

    // Each row is the pin list after everything is unpinned and the row's folders are pinned
    // again.
    void listsOfEverySizeSurviveAFreshStart_data()
    {
        QTest::addColumn<QString>("pinned");
        QTest::newRow("emptied") << "";
        QTest::newRow("one folder") << "A";
        QTest::newRow("folders") << "AB";
    }
    void listsOfEverySizeSurviveAFreshStart()
    {
        QFETCH(QString, pinned);
        QVERIFY(QDir().mkpath(inHome(u"Desktop"_s)));
        Settings::setValue(kOlderPins, QStringList{folder('C')});
        const QStringList before = Places::quickAccess();
        QCOMPARE(before, (QStringList{inHome(u"Desktop"_s), folder('C')}));
        // Toggling a pinned path removes it, so this loop empties the list.
        for (const QString& path : before)
            Places::togglePin(path);
        for (const QString& path : paths(pinned))
            Places::togglePin(path);

        readSettingsAgainFromDisk();
        // Reads the same stored file directly to check the type the value takes after a fresh
        // parse.
        const QSettings fresh(QStringLiteral("Orvane"), QStringLiteral("Pelmora"));
        QCOMPARE(fresh.value(kQuickAccess).typeId(),
                 pinned.size() > 1 ? QMetaType::QStringList : pinned.size() == 1 ? QMetaType::QString : QMetaType::UnknownType);
        // Letters that match even in the "emptied" row show that an emptied list is not replaced
        // by the first-run defaults (Desktop and C) on restart.
        QCOMPARE(letters(Places::quickAccess()), pinned);
    }

    // Any stored value that is not a list of strings falls back to the first-run list of Desktop
    // and older pin E. A string list is kept but cleaned: relative and empty entries are dropped,
    // a trailing slash and a doubled leading slash are tidied, and the duplicate of A that results
    // is merged. Entries that are not valid UTF-8 or are 100,000 characters long are dropped.
    void malformedStoredValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("bytes") << QVariant(QByteArray("/tmp")) << QStringList{inHome(u"Desktop"_s), folder('E')};
        QTest::newRow("map") << QVariant(QVariantMap{{u"a"_s, folder('A')}}) << QStringList{inHome(u"Desktop"_s), folder('E')};
        QTest::newRow("rectangle") << QVariant(QRect(0, 0, 2, 2)) << QStringList{inHome(u"Desktop"_s), folder('E')};
        QTest::newRow("list with a number") << QVariant(QVariantList{folder('A'), 5}) << QStringList{inHome(u"Desktop"_s), folder('E')};
        QTest::newRow("relative and untidy entries")
            << QVariant(QStringList{QStringLiteral("A"), folder('A') + QStringLiteral("/"), QStringLiteral("//") + folder('B'), QString()})
            << QStringList{folder('A'), folder('B')};
        QTest::newRow("not UTF-8 and very long")
            << QVariant(QStringList{Paths::decoded("/tmp/\xff\xfe"), QStringLiteral("/") + QString(100'000, QLatin1Char('x')), folder('C')})
            << QStringList{folder('C')};
    }
    void malformedStoredValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, expected);
        QVERIFY(QDir().mkpath(inHome(u"Desktop"_s)));
        Settings::setValue(kOlderPins, QStringList{folder('E')});
        Settings::setValue(kQuickAccess, stored);
        QCOMPARE(Places::quickAccess(), expected);
    }

    // A folder deleted after being pinned is hidden when reading, but the stored list keeps all
    // three entries until the next write. Toggling C then saves only the folders that exist: A, B,
    // C.
    void aDeletedFolderDropsOut()
    {
        QTemporaryDir gone;
        store(u"AB"_s);
        Settings::setValue(kQuickAccess, QStringList{folder('A'), gone.path(), folder('B')});
        QVERIFY(gone.remove());
        QCOMPARE(letters(Places::quickAccess()), QStringLiteral("AB"));
        QCOMPARE(Settings::value(kQuickAccess).toStringList().size(), 3);
        Places::togglePin(folder('C'));
        QCOMPARE(Settings::value(kQuickAccess).toStringList(), paths(u"ABC"_s));
    }

    void togglePin()
    {
        // A is stored twice; one toggle leaves "BA", and toggling the unpinned C appends it.
        store(u"ABA"_s);
        Places::togglePin(folder('A'));
        QCOMPARE(letters(Places::quickAccess()), QStringLiteral("BA"));
        Places::togglePin(folder('C'));
        QCOMPARE(letters(Places::quickAccess()), QStringLiteral("BAC"));
    }

    void pinRefusesWhatIsNotAFolder_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("file") << QStringList{file()};
        QTest::newRow("missing") << QStringList{missing()};
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("relative") << QStringList{QStringLiteral("A")};
        QTest::newRow("not UTF-8") << QStringList{Paths::decoded("/tmp/\xff")};
        QTest::newRow("very long") << QStringList{QStringLiteral("/") + QString(100'000, QLatin1Char('x'))};
    }
    // When nothing dropped is a usable folder, pin posts no change and does not even create the
    // key.
    void pinRefusesWhatIsNotAFolder()
    {
        QFETCH(QStringList, dropped);
        QSignalSpy posted(&Notifications::shared(), &Notifications::pinsChanged);
        Places::pin(dropped, 0);
        QCOMPARE(posted.count(), 0);
        QVERIFY(!Settings::contains(kQuickAccess));
    }

    // Columns: stored letters, dropped paths, insert index and the letters expected afterwards. No
    // index, or one at or past the end, appends; zero or below puts the drop at the front. Dropped
    // folders already pinned are taken out first, then all are inserted in drop order: "ABC" with
    // A and D dropped at 1 becomes "BC" and then "BADC". Files, missing paths and repeats are
    // skipped.
    void pin_data()
    {
        QTest::addColumn<QString>("pinned");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<std::optional<int>>("index");
        QTest::addColumn<QString>("expected");
        const std::optional<int> none;
        QTest::newRow("no index") << "ABC" << paths(u"D"_s) << none << "ABCD";
        QTest::newRow("front") << "ABC" << paths(u"D"_s) << std::optional<int>(0) << "DABC";
        QTest::newRow("below the front") << "ABC" << paths(u"D"_s) << std::optional<int>(-3) << "DABC";
        QTest::newRow("inside") << "ABC" << paths(u"DE"_s) << std::optional<int>(1) << "ADEBC";
        QTest::newRow("at the end") << "ABC" << paths(u"D"_s) << std::optional<int>(3) << "ABCD";
        QTest::newRow("beyond the end") << "ABC" << paths(u"D"_s) << std::optional<int>(99) << "ABCD";
        QTest::newRow("one already pinned at the front") << "ABC" << paths(u"AD"_s) << std::optional<int>(1) << "BADC";
        QTest::newRow("only the real folders") << "A" << QStringList{file(), folder('B'), missing(), folder('C')}
                                               << none << "ABC";
        QTest::newRow("the same folder twice") << "A" << paths(u"BB"_s) << none << "AB";
    }
    void pin()
    {
        QFETCH(QString, pinned);
        QFETCH(QStringList, dropped);
        QFETCH(std::optional<int>, index);
        QFETCH(QString, expected);
        store(pinned);
        QSignalSpy posted(&Notifications::shared(), &Notifications::pinsChanged);
        Places::pin(dropped, index);
        QCOMPARE(letters(Places::quickAccess()), expected);
        // A successful pin posts exactly one change.
        QCOMPARE(posted.count(), 1);
    }

    // The moved folder goes just before the target, so moving A before C gives "BACD". A target
    // that is not pinned sends it to the end. Moving before itself, or moving an unpinned folder,
    // changes nothing and posts nothing; an empty expected string marks those rows.
    void moveBefore_data()
    {
        QTest::addColumn<char>("moved");
        QTest::addColumn<char>("before");
        QTest::addColumn<QString>("expected");
        QTest::newRow("to the front") << 'D' << 'A' << "DABC";
        QTest::newRow("later") << 'A' << 'C' << "BACD";
        QTest::newRow("before an unpinned folder") << 'A' << 'E' << "BCDA";
        QTest::newRow("before itself") << 'B' << 'B' << "";
        QTest::newRow("not pinned") << 'E' << 'A' << "";
    }
    void moveBefore()
    {
        QFETCH(char, moved);
        QFETCH(char, before);
        QFETCH(QString, expected);
        store(u"ABCD"_s);
        QSignalSpy posted(&Notifications::shared(), &Notifications::pinsChanged);
        Places::moveQuick(folder(moved), folder(before));
        QCOMPARE(posted.count(), expected.isEmpty() ? 0 : 1);
        QCOMPARE(letters(Places::quickAccess()), expected.isEmpty() ? QStringLiteral("ABCD") : expected);
    }

    // Offsets index the list as it was before the move. The chosen entries keep their relative
    // order and go just before the entry first at `to`: from {0, 3} to 2 puts A and D before C,
    // giving "BADC". Offsets outside the list are ignored, and a destination past the end appends.
    void moveOffsets_data()
    {
        QTest::addColumn<QSet<int>>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first to offset 2") << QSet<int>{0} << 2 << "BACD";
        QTest::newRow("last to the front") << QSet<int>{3} << 0 << "DABC";
        QTest::newRow("two to the end") << QSet<int>{0, 2} << 4 << "BDAC";
        QTest::newRow("two around the destination") << QSet<int>{0, 3} << 2 << "BADC";
        QTest::newRow("onto itself") << QSet<int>{1} << 1 << "ABCD";
        QTest::newRow("stale offsets are ignored") << QSet<int>{9, -1} << 0 << "ABCD";
        QTest::newRow("destination beyond the end") << QSet<int>{0} << 99 << "BCDA";
    }
    void moveOffsets()
    {
        QFETCH(QSet<int>, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        store(u"ABCD"_s);
        Places::moveQuick(from, to);
        QCOMPARE(letters(Places::quickAccess()), expected);
    }

    void displayNames()
    {
        // "/" is named after its volume, and an ordinary folder by its last component.
        const QString root = Places::displayName(QStringLiteral("/"));
        QVERIFY(!root.isEmpty());
        QCOMPARE(root, Places::volumeName(QStringLiteral("/")));
        QCOMPARE(Places::displayName(folder('A')), QStringLiteral("A"));
        // Before any cloud folder exists, both lookups report nothing.
        QVERIFY(!Places::oneDrive());
        QVERIFY(!Places::iCloud());

        const QString cloud = inHome(u"Library/CloudStorage"_s);
        QVERIFY(QDir().mkpath(cloud + QStringLiteral("/Dropbox")));
        QVERIFY(QDir().mkpath(cloud + QStringLiteral("/OneDrive - Personal")));
        // Cloud folders under Library/CloudStorage are found by their folder name, and a suffix
        // after " - " is dropped from the shown name.
        QCOMPARE(Places::oneDrive(), cloud + QStringLiteral("/OneDrive - Personal"));
        QCOMPARE(Places::displayName(cloud + QStringLiteral("/OneDrive - Personal")), QStringLiteral("OneDrive"));
        QCOMPARE(Places::displayName(cloud + QStringLiteral("/Dropbox")), QStringLiteral("Dropbox"));

        const QString drive = inHome(u"Library/Mobile Documents/com~apple~CloudDocs"_s);
        QVERIFY(QDir().mkpath(drive));
        QCOMPARE(Places::displayName(drive), QStringLiteral("iCloud Drive"));
    }

    // Names survive odd paths: a path with a byte that is not valid UTF-8 keeps that byte when
    // encoded back, and a 100,000-character component is returned whole by both displayName and
    // volumeName.
    void oddPathsStillHaveNames()
    {
        const QString stray = Paths::decoded("/tmp/relat\xf3rio");
        QCOMPARE(Paths::encoded(Places::displayName(stray)), QByteArray("relat\xf3rio"));
        const QString longName(100'000, QLatin1Char('x'));
        QCOMPARE(Places::displayName(QStringLiteral("/nowhere/") + longName), longName);
        QCOMPARE(Places::volumeName(QStringLiteral("/nowhere/") + longName), longName);
    }

    // The Applications folder inside the cryptex path, and anything under it, is shown as
    // /Applications; other paths, home included, come back unchanged.
    void friendly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString cryptex = QStringLiteral("/System/Volumes/Preboot/Cryptexes/App/System/Applications");
        QTest::newRow("inside the cryptex") << cryptex + QStringLiteral("/Safari.app") << QStringLiteral("/Applications/Safari.app");
        QTest::newRow("the cryptex itself") << cryptex << QStringLiteral("/Applications");
        QTest::newRow("elsewhere") << QStringLiteral("/System/Applications") << QStringLiteral("/System/Applications");
        QTest::newRow("home") << Places::home() << Places::home();
    }
    void friendly()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(Places::friendly(path), expected);
    }
};

PELMORA_TEST_MAIN(PlacesTest)
#include "tst_places.moc"
