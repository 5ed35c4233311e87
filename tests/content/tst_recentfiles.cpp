/*
 * Tests how RecentFiles reads the desktop's record of recently used files, which is an XBEL
 * bookmark file at RecentlyUsed::file(). Each test writes that record, starts a load and waits for
 * itemsChanged before reading the items. The tests cover the limit of twenty files listed newest
 * first, which entries are left out, the cutoff at the start of the day thirty days ago, last use
 * as the latest of a bookmark's times, only the newest of overlapping loads publishing, and an
 * empty record still publishing.
 */
#include "TestEnvironment.h"
#include "content/RecentFiles.h"
#include "platform/RecentlyUsed.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// One bookmark of the desktop's record; empty times are left out.
struct Use {
    QString href;
    QDateTime visited;
    // Defaults to a year ago so that, unless a test sets it, the visited time decides the order
    // and the cutoff.
    QDateTime added = QDateTime::currentDateTimeUtc().addYears(-1);
    QString mimeType = QStringLiteral("text/plain");
};

QString stamp(const QDateTime& when)
{
    return when.toUTC().toString(Qt::ISODateWithMs);
}

void writeRecord(const QList<Use>& uses)
{
    // The record follows the freedesktop desktop bookmark format; each bookmark gets the same
    // added and modified time, a visited time, a MIME type and one application.
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\""
        " xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    for (const Use& use : uses) {
        xml += QStringLiteral("<bookmark href=\"%1\" added=\"%2\" modified=\"%2\" visited=\"%3\">"
                              "<info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"%4\"/>"
                              "<bookmark:applications><bookmark:application name=\"Editor\" exec=\"&apos;editor %u&apos;\""
                              " modified=\"%3\" count=\"1\"/></bookmark:applications></metadata></info></bookmark>\n")
                   .arg(use.href.toHtmlEscaped(), stamp(use.added), stamp(use.visited), use.mimeType);
    }
    xml += QStringLiteral("</xbel>\n");
    // Truncated, so each call replaces the whole record instead of adding to it.
    QFile file(RecentlyUsed::file());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the record");
    file.write(xml.toUtf8());
}

QString home()
{
    return QDir::homePath();
}

QString made(const QString& relative)
{
    const QString path = home() + QLatin1Char('/') + relative;
    // Creates the missing parent folders and then an empty file, and returns its absolute path
    // under the home folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(path));
    return path;
}

QString href(const QString& path)
{
    // The encoded file URL, so a space in a name appears as %20 the way it does in the record.
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

QStringList loaded()
{
    RecentFiles recent;
    // The spy is attached before load so that a signal sent early is not missed; with no signal
    // within ten seconds the run stops.
    QSignalSpy published(&recent, &RecentFiles::itemsChanged);
    recent.load();
    if (!published.wait(10000))
        qFatal("no result");
    return recent.items();
}

} // namespace

class RecentFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theTwentyNewestOfTwentyFiveAreListedNewestFirst()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<Use> uses;
        QStringList expected;
        for (int i = 0; i < 25; ++i) {
            const QString path = made(QStringLiteral("Documents/relatorio %1.txt").arg(i));
            // File i was last visited i minutes ago, so files 0 to 19 are the twenty newest.
            uses.append({href(path), now.addSecs(-60 * i)});
            if (i < 20)
                expected.append(path);
        }
        // Reversed so the record lists the oldest first, which shows that the order comes from the
        // times and not from the record's order.
        std::reverse(uses.begin(), uses.end());
        writeRecord(uses);
        QCOMPARE(loaded(), expected);
    }

    void onlyExistingFilesOutsideLibrariesAndHiddenNamesCount()
    {
        QTemporaryDir outside;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString kept = made(QStringLiteral("Documents/library/notas.txt"));
        QDir().mkpath(home() + QStringLiteral("/Pasta"));
        // All but the last entry are left out: a "Library" folder below home, also below
        // Documents, a hidden folder or file name, a desktop entry, a folder, a missing file, a
        // web address and a file outside home; lowercase "library" still counts.
        const QList<Use> uses{
            {href(made(QStringLiteral("Library/Preferences/a.txt"))), now},
            {href(made(QStringLiteral("Documents/Library/b.txt"))), now},
            {href(made(QStringLiteral(".config/c.txt"))), now},
            {href(made(QStringLiteral(".oculto.txt"))), now},
            {href(made(QStringLiteral("Desktop/editor.desktop"))), now, now, QStringLiteral("application/x-desktop")},
            {href(home() + QStringLiteral("/Pasta")), now, now, QStringLiteral("inode/directory")},
            {href(home() + QStringLiteral("/sumiu.txt")), now},
            {QStringLiteral("https://example.org/page.html"), now},
            {href(outside.filePath(QStringLiteral("fora.txt"))), now},
            {href(kept), now},
        };
        // The outside file exists, so it is dropped for being outside home and not for being
        // missing.
        QFile(outside.filePath(QStringLiteral("fora.txt"))).open(QIODevice::WriteOnly);
        writeRecord(uses);
        QCOMPARE(loaded(), QStringList({kept}));
    }

    void lastUseCountsFromTheStartOfTheDayThirtyDaysAgo()
    {
        // The cutoff is midnight at the start of the day thirty days ago, not thirty days before
        // now.
        const QDateTime boundary = QDate::currentDate().addDays(-30).startOfDay();
        const QString onBoundary = made(QStringLiteral("limite.txt"));
        const QString before = made(QStringLiteral("antes.txt"));
        const QString addedLately = made(QStringLiteral("adicionado.txt"));
        writeRecord({
            {href(onBoundary), boundary},
            {href(before), boundary.addSecs(-1)},
            // Last used is the latest of the three times: here the added one.
            {href(addedLately), boundary.addDays(-5), boundary.addSecs(3600)},
        });
        // The bookmark exactly at the cutoff is kept and the one a second earlier is dropped; the
        // one added an hour after the cutoff is newest and comes first.
        QCOMPARE(loaded(), QStringList({addedLately, onBoundary}));
    }

    void onlyTheNewestLoadPublishes()
    {
        const QString first = made(QStringLiteral("primeiro.txt"));
        const QString second = made(QStringLiteral("segundo.txt"));
        RecentFiles recent;
        QSignalSpy published(&recent, &RecentFiles::itemsChanged);
        writeRecord({{href(first), QDateTime::currentDateTimeUtc()}});
        recent.load();
        writeRecord({{href(second), QDateTime::currentDateTimeUtc()}});
        // The second load starts before the first has published, with the record rewritten in
        // between.
        recent.load();
        QVERIFY(published.wait(10000));
        // Waits a little longer in case the first load publishes late as well.
        QTest::qWait(100);
        QCOMPARE(published.count(), 1);
        QCOMPARE(recent.items(), QStringList({second}));
    }

    void anEmptyRecordStillPublishes()
    {
        writeRecord({});
        // An empty record still sends itemsChanged; otherwise loaded would stop the run.
        QCOMPARE(loaded(), QStringList());
    }
};

PELMORA_TEST_MAIN(RecentFilesTest)
#include "tst_recentfiles.moc"
