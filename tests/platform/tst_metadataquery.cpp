/*
 * Checks a name-based and type-based file search whose findings come back as one gatheringFinished
 * delivery on the main thread, along with the NameMatcher it uses for names. Each test builds a
 * temporary tree with TestFiles, runs a MetadataQuery through gather, which starts it and insists
 * on exactly one delivery, and compares the found paths after sortedPaths makes them relative to
 * the scope. Name searches build a glob with a star on each side of the text. NameMatcher is also
 * checked directly, on a QString and on the same name as UTF-8 bytes, and both must agree. Tests
 * that need root or a writable pseudo file system skip themselves when the folder or mount cannot
 * be made.
 */
#include "BindMount.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/MetadataQuery.h"
#include "platform/NameMatcher.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Drops root and the slash after it from each path, so root /tmp/x and /tmp/x/a/b.txt give
// a/b.txt; sorting makes the comparison independent of the order the walk found things.
QStringList sortedPaths(const QList<MetadataQuery::Item>& items, const QString& root)
{
    QStringList paths;
    for (const MetadataQuery::Item& item : items)
        paths.append(item.path.mid(root.size() + 1));
    paths.sort();
    return paths;
}

} // namespace

class MetadataQueryTest : public QObject {
    Q_OBJECT
private:
    // Runs a query to its delivery and checks it came once, on the main thread.
    static QList<MetadataQuery::Item> gather(MetadataQuery& query)
    {
        QList<MetadataQuery::Item> results;
        int deliveries = 0;
        // With the query as the context object, the slot runs in the query's thread, which is the
        // main one here; the check below fails hard if a delivery arrives anywhere else.
        connect(&query, &MetadataQuery::gatheringFinished, &query, [&](const QList<MetadataQuery::Item>& found) {
            ++deliveries;
            if (QThread::currentThread() != qApp->thread())
                qFatal("delivered off the main thread");
            results = found;
        });
        query.start();
        // qWaitFor keeps processing events while it waits, which a queued delivery needs in order
        // to arrive at all.
        if (!QTest::qWaitFor([&] { return deliveries > 0; }, 15000))
            qFatal("query never finished");
        // This short extra wait gives a second, duplicate delivery the chance to show up, so the
        // count of 1 below really means once.
        QTest::qWait(20);
        if (deliveries != 1)
            qFatal("delivered %d times", deliveries);
        return results;
    }

    static QList<MetadataQuery::Item> searchNames(const QString& scope, const QString& text, int limit = 0)
    {
        MetadataQuery query;
        query.setScopes({scope});
        // The text becomes *text*, so rel matches anywhere in the name. A limit of 0 is the
        // default, and the limit test shows that it keeps every match.
        query.setPredicate(MetadataQuery::Predicate::fileNameLike(QStringLiteral("*") + text + QStringLiteral("*")));
        query.setLimit(limit);
        return gather(query);
    }

private Q_SLOTS:
    void matcherIgnoresCaseAndAccentsAndKnowsOnlyTwoWildcards_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("accented capital") << "*rel*" << QStringLiteral("Relat\u00F3rio.pdf") << true;
        QTest::newRow("inside a word") << "*rel*" << QStringLiteral("correla\u00E7\u00E3o.txt") << true;
        QTest::newRow("capital accents") << "*rel*" << QStringLiteral("R\u00C9LEV\u00C9.doc") << true;
        // The name spells ó as o plus a combining acute accent, and it must still match a pattern
        // written with the precomposed ó.
        QTest::newRow("decomposed name") << QStringLiteral("*relat\u00F3*") << QStringLiteral("Relato\u0301rio") << true;
        QTest::newRow("accent in the text") << QStringLiteral("*rel\u00E9*") << "RELEVE" << true;
        QTest::newRow("no match") << "*rel*" << "notas.txt" << false;
        QTest::newRow("star inside") << "*r*o*" << "radio" << true;
        QTest::newRow("question mark") << "*a?c*" << "xabcx" << true;
        QTest::newRow("question mark needs one") << "*a?c*" << "xacx" << false;
        // ç is two bytes in UTF-8 but one character, so the ? still matches exactly one character
        // on the byte path.
        QTest::newRow("question mark on non-ASCII") << "*a?c*" << QStringLiteral("a\u00E7c") << true;
        // Only * and ? are wildcards; brackets, backslashes and dots must match themselves.
        QTest::newRow("bracket is literal") << "*[1]*" << "foto[1].jpg" << true;
        QTest::newRow("bracket is no class") << "*[1]*" << "foto1.jpg" << false;
        QTest::newRow("backslash is literal") << "*a\\b*" << "a\\b.txt" << true;
        QTest::newRow("backslash escapes nothing") << "*a\\b*" << "ab.txt" << false;
        QTest::newRow("dot is literal") << "*a.b*" << "xa.bx" << true;
        QTest::newRow("dot is no wildcard") << "*a.b*" << "axb" << false;
        QTest::newRow("whole name") << "*notas.txt*" << "NOTAS.TXT" << true;
    }

    void matcherIgnoresCaseAndAccentsAndKnowsOnlyTwoWildcards()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        const NameMatcher matcher(pattern);
        QCOMPARE(matcher.matches(name), matches);
        const QByteArray bytes = name.toUtf8();
        // The byte overload takes a length rather than relying on a terminator, and it must agree
        // with the QString overload on every row.
        QCOMPARE(matcher.matches(bytes.constData(), static_cast<size_t>(bytes.size())), matches);
    }

    void namesAreFoundAtAnyDepthWithoutFollowingLinks()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString root = dir.path();
        TestFiles::createFiles(root, {{QStringLiteral("a/b/c/d/Relat\u00F3rio.pdf"), {}},
                                      {u".rel-oculto"_s, {}},
                                      {u".config/rel-inside-hidden-folder"_s, {}},
                                      {u"notas.txt"_s, {}},
                                      {u"Correlatos/"_s}});
        TestFiles::touch(outside.path() + QStringLiteral("/rel-outside.txt"));
        QVERIFY(QFile::link(outside.path(), root + QStringLiteral("/linked")));
        QVERIFY(QFile::link(outside.path(), root + QStringLiteral("/rel-link")));

        // Hidden entries are found by name, but .config is not entered. The folder Correlatos
        // matches. The link rel-link is reported as itself, while neither link is followed, so
        // rel-outside.txt stays unseen.
        const QStringList found = sortedPaths(searchNames(root, QStringLiteral("rel")), root);
        QCOMPARE(found, QStringList({QStringLiteral(".rel-oculto"), QStringLiteral("Correlatos"),
                                     QStringLiteral("a/b/c/d/Relat\u00F3rio.pdf"), QStringLiteral("rel-link")}));
    }

    // A network share mounted under /run/user, or a folder under /dev/shm, is searched when
    // the user chose it: only a walk arriving from above stays out of those trees.
    void aScopeInsideAPseudoFileSystemIsWalked_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::newRow("under /run") << QStringLiteral("/run");
        QTest::newRow("under /dev") << QStringLiteral("/dev/shm");
    }
    void aScopeInsideAPseudoFileSystemIsWalked()
    {
        QFETCH(QString, parent);
        // The XXXXXX in the template is filled in by QTemporaryDir; where the parent cannot be
        // written, the test skips.
        QTemporaryDir dir(parent + QStringLiteral("/pelmora-search-XXXXXX"));
        if (!dir.isValid())
            QSKIP("cannot make a folder there");
        TestFiles::touch(dir.path() + QStringLiteral("/share/deeper/rel-found.txt"));
        QCOMPARE(sortedPaths(searchNames(dir.path(), QStringLiteral("rel")), dir.path()),
                 QStringList{QStringLiteral("share/deeper/rel-found.txt")});
    }

    // A bind mount leads into a kernel view from an ordinary folder: it is known by its type.
    void aSearchDoesNotEnterPseudoFileSystemsReachedThroughABindMount_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("proc") << u"/proc"_s << u"status"_s;
        QTest::newRow("sysfs") << u"/sys"_s << u"uevent"_s;
    }
    void aSearchDoesNotEnterPseudoFileSystemsReachedThroughABindMount()
    {
        QFETCH(QString, view);
        QFETCH(QString, pattern);
        QTemporaryDir dir;
        TestFiles::touch(dir.path() + QStringLiteral("/deeper/") + pattern + QStringLiteral(".txt"));
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/view")));
        // Mounts the kernel view at dir/view; without root the mount fails and the test skips.
        const BindMount bound(view, dir.path() + QStringLiteral("/view"));
        if (!bound.mounted())
            QSKIP("cannot bind-mount here (needs root)");
        // Files named status or uevent exist inside /proc and /sys, so finding only the ordinary
        // one shows that the walk did not descend into the mounted view.
        QCOMPARE(sortedPaths(searchNames(dir.path(), pattern), dir.path()),
                 QStringList{u"deeper/"_s + pattern + u".txt"_s});
        // Asked for itself, it is searched like any other folder.
        QVERIFY(!searchNames(dir.path() + QStringLiteral("/view"), pattern).isEmpty());
    }

    void aLimitKeepsExactlyThatMany()
    {
        QTemporaryDir dir;
        // Six folders of 100 files give 600 matches, so a limit of 500 must cut the results
        // partway through.
        for (int folder = 0; folder < 6; ++folder) {
            for (int file = 0; file < 100; ++file)
                TestFiles::touch(dir.path() + QStringLiteral("/f%1/rel-%2.txt").arg(folder).arg(file));
        }
        QCOMPARE(searchNames(dir.path(), QStringLiteral("rel")).size(), 600);
        QCOMPARE(searchNames(dir.path(), QStringLiteral("rel"), 500).size(), 500);
    }

    void aStoppedOrDestroyedQueryDeliversNothing()
    {
        QTemporaryDir dir;
        for (int folder = 0; folder < 200; ++folder)
            TestFiles::touch(dir.path() + QStringLiteral("/f%1/g/rel.txt").arg(folder));
        MetadataQuery stopped;
        stopped.setScopes({dir.path()});
        stopped.setPredicate(MetadataQuery::Predicate::fileNameLike(QStringLiteral("*rel*")));
        QSignalSpy stoppedSpy(&stopped, &MetadataQuery::gatheringFinished);
        // Stopping right after starting, while 200 folders remain to walk, must suppress the
        // delivery entirely.
        stopped.start();
        stopped.stop();
        {
            // Deleting a running query must neither deliver nor disturb the later searches.
            auto* destroyed = new MetadataQuery;
            destroyed->setScopes({dir.path()});
            destroyed->setPredicate(MetadataQuery::Predicate::fileNameLike(QStringLiteral("*rel*")));
            destroyed->start();
            delete destroyed;
        }
        // Deliveries are queued in order of completion; one that finishes later has let every
        // earlier one through.
        QCOMPARE(searchNames(dir.path(), QStringLiteral("rel")).size(), 200);
        // Lets any late queued signal from the stopped query arrive before the spy is checked.
        QTest::qWait(50);
        QCOMPARE(stoppedSpy.count(), 0);
    }

    void mediaAreFoundByTypeWithTheirKind()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        // A trailing slash makes a folder, so folder.png checks that a folder's name is not
        // mistaken for an image.
        TestFiles::createFiles(root, {{u"a.jpg"_s, {}},
                                      {u"trip/b.MP4"_s, {}},
                                      {u"c.txt"_s, {}},
                                      {u".cache/d.png"_s, {}},
                                      {u"folder.png/"_s}});
        MetadataQuery query;
        query.setScopes({root});
        query.setPredicate(MetadataQuery::Predicate::imageOrMovie());
        const QList<MetadataQuery::Item> found = gather(query);
        // c.txt is not media, d.png sits in the hidden .cache folder, and folder.png is a folder;
        // the uppercase MP4 is still recognised.
        QCOMPARE(sortedPaths(found, root), QStringList({QStringLiteral("a.jpg"), QStringLiteral("trip/b.MP4")}));
        for (const MetadataQuery::Item& item : found) {
            QCOMPARE(item.scope, root);
            // Exactly the MP4 gets a video/ content type, and every item reports the scope it was
            // found under.
            QCOMPARE(item.contentType.startsWith(QLatin1String("video/")), item.path.endsWith(QLatin1String("MP4")));
            QVERIFY(!item.contentCreated);
        }
    }
};

PELMORA_TEST_MAIN(MetadataQueryTest)
#include "tst_metadataquery.moc"
