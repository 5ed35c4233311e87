/*
 * Tests PropertiesModel, the data behind a properties window for one or more paths. It covers the
 * texts derived from the paths in the program's language, single dates, counting files, folders
 * and bytes in the background, and applying locked and hidden changes off the main thread. Each
 * test picks the language through the kLanguage suite text, and cleanup clears it. The fixture
 * lives under the home folder: docs holds sub/deeper and three small files, and beside it is a
 * folder whose name is the home path plus "2". settle() drains the long-jobs pool, and
 * applyAndWait() checks that apply() hands its result back only later.
 */
#include "FolderEvents.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "inspect/PropertiesModel.h"
#include "platform/FileKinds.h"
#include "platform/Notifications.h"
#include "platform/Queues.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>

using namespace Qt::StringLiterals;

namespace {

// The suite text key through which each test sets the program's language.
const QString kLanguage = u"Orvane.language"_s;

// Keeps only the permission bits, since 07777 masks off the file type. lstat does not follow a
// link, and a failed lstat, as on a missing file, gives 0.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Lets the pool run dry, then delivers what it handed to the main thread.
void settle()
{
    // The pool is drained first, so results it handed over are already queued when events are
    // processed; the second pass delivers events posted during the first.
    Queues::longJobs().waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Applies the model's change and waits for its result; a result handed over before apply()
// returned fails the test, since the writes belong off the main thread.
std::optional<QString> applyAndWait(PropertiesModel& model)
{
    bool delivered = false;
    std::optional<QString> result;
    model.apply([&](const std::optional<QString>& failures) {
        delivered = true;
        result = failures;
    });
    // Still waiting on the result after apply() returns shows the writes run elsewhere; a result
    // already delivered, or applying() already false, means they did not.
    if (delivered || !model.applying())
        QTest::qFail("apply() wrote on the main thread", __FILE__, __LINE__);
    if (!QTest::qWaitFor([&delivered] { return delivered; }, 20'000))
        QTest::qFail("no result from apply()", __FILE__, __LINE__);
    if (model.applying())
        QTest::qFail("still applying after the result", __FILE__, __LINE__);
    return result;
}

} // namespace

class PropertiesModelTest : public QObject {
    Q_OBJECT
private:
    QString m_home;
    QString m_docs;
    QString m_sibling;

private Q_SLOTS:
    void initTestCase()
    {
        m_home = QDir::homePath();
        m_docs = m_home + u"/docs"_s;
        // A folder whose path starts with the home folder's text but is not inside it.
        m_sibling = m_home + u"2"_s;
        // The trailing slash makes sub/deeper a folder. The files hold 3, 2 and 1 bytes: 3 files,
        // 2 folders (sub and deeper) and 6 bytes in all.
        TestFiles::createFiles(m_docs, {{u"sub/deeper/"_s}, {u"a.txt"_s, "aaa"}, {u"b.txt"_s, "bb"}, {u"sub/c.txt"_s, "c"}});
        TestFiles::createFiles(m_sibling, {{u"d.txt"_s, "d"}});
    }

    void cleanup()
    {
        // Returns the language to its default so one test's choice does not reach the next.
        TestEnvironment::setSuiteText(kLanguage, std::nullopt);
    }

    void derivedTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("location");
        const QString a = m_docs + u"/a.txt"_s;
        const QString b = m_docs + u"/b.txt"_s;
        const QString sub = m_docs + u"/sub"_s;
        const QString d = m_sibling + u"/d.txt"_s;
        // The kind is taken from FileKinds, so the rows follow whatever name it gives text files.
        const QString text = FileKinds().of(u"a.txt"_s);
        QTest::newRow("pt: one file") << u"pt"_s << QStringList{a} << u"Propriedades de a.txt"_s << u"a.txt"_s << text << u"~/docs"_s;
        QTest::newRow("en: one folder") << u"en"_s << QStringList{sub} << u"Properties of sub"_s << u"sub"_s << u"File folder"_s << u"~/docs"_s;
        // The home folder itself is shown as "~".
        QTest::newRow("pt: the home folder's own location") << u"pt"_s << QStringList{m_docs} << u"Propriedades de docs"_s << u"docs"_s << u"Pasta de arquivos"_s << u"~"_s;
        // The counts keep the plural form even for one, as in "1 pastas".
        QTest::newRow("pt: two files and a folder, always plural")
            << u"pt"_s << QStringList{a, b, sub} << u"Propriedades"_s << u"2 arquivos, 1 pastas"_s << u"Vários tipos"_s << u"Todos em ~/docs"_s;
        QTest::newRow("en: two files of one kind")
            << u"en"_s << QStringList{a, b} << u"Properties"_s << u"2 files, 0 folders"_s << text << u"All in ~/docs"_s;
        // The path shares its start with the home path, but only a path inside home is shortened
        // to "~".
        QTest::newRow("pt: a folder beside home is not shortened") << u"pt"_s << QStringList{d} << u"Propriedades de d.txt"_s << u"d.txt"_s << text << m_sibling;
        QTest::newRow("en: two places") << u"en"_s << QStringList{a, d} << u"Properties"_s << u"2 files, 0 folders"_s << text << u"Various locations"_s;
        // The root has no name to show, and an empty title skips the title and name checks below.
        QTest::newRow("pt: the root folder") << u"pt"_s << QStringList{u"/"_s} << QString() << QString() << u"Pasta de arquivos"_s << u"/"_s;
    }
    void derivedTexts()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, paths);
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, location);
        TestEnvironment::setSuiteText(kLanguage, language);
        const PropertiesModel model(paths);
        if (!title.isEmpty()) {
            QCOMPARE(model.windowTitle(), title);
            QCOMPARE(model.name(), name);
        }
        QCOMPARE(model.kind(), kind);
        QCOMPARE(model.location(), location);
    }

    void datesInTheProgramsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("modified");
        QTest::newRow("en") << u"en"_s << u"Friday, January 5, 2024 3:04:05 PM"_s;
        QTest::newRow("pt") << u"pt"_s << u"sexta-feira, 5 de janeiro de 2024 15:04:05"_s;
    }
    void datesInTheProgramsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, modified);
        TestEnvironment::setSuiteText(kLanguage, language);
        const QString file = m_docs + u"/a.txt"_s;
        const QDateTime when(QDate(2024, 1, 5), QTime(15, 4, 5));
        // Access and modification times are both set, so the accessed date must match the modified
        // one.
        struct utimbuf times {when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
        QCOMPARE(::utime(QFile::encodeName(file).constData(), &times), 0);

        const PropertiesModel one({file});
        QCOMPARE(one.date(PropertiesModel::DateKey::modified), modified);
        QCOMPARE(one.date(PropertiesModel::DateKey::accessed), modified);
        const PropertiesModel two({file, m_docs + u"/b.txt"_s});
        // Two items have no single date, so the optional is empty; a missing path, below, gives
        // none either.
        QVERIFY(!two.date(PropertiesModel::DateKey::modified));
        QVERIFY(!two.date(PropertiesModel::DateKey::created));
        QVERIFY(!PropertiesModel({m_docs + u"/missing"_s}).date(PropertiesModel::DateKey::modified));
    }

    void countsInTheBackground()
    {
        PropertiesModel model({m_docs});
        QSignalSpy counting(&model, &PropertiesModel::countingChanged);
        model.start();
        // While it counts, the model is registered under its urls.
        QCOMPARE(PropertiesModel::running().value(model.urls()), &model);
        QVERIFY(counting.wait());
        QVERIFY(!model.counting());
        // Three files, two folders and six bytes, as the fixture in initTestCase was laid out.
        QCOMPARE(model.files(), 3);
        QCOMPARE(model.folders(), 2);
        QCOMPARE(model.bytes(), 6);
        QVERIFY(model.onDisk() > 0);
    }

    void aCancelledCountKeepsCounting()
    {
        PropertiesModel model({m_docs});
        QSignalSpy bytes(&model, &PropertiesModel::bytesChanged);
        model.start();
        // Cancelled straight after start: with the pool drained, the model still reports counting
        // and no totals ever arrive.
        model.cancel();
        settle();
        QVERIFY(model.counting());
        QCOMPARE(bytes.count(), 0);
    }

    // Meant to run under a sanitizer too: late totals must never reach a model that is gone.
    void aModelDestroyedRightAfterStartGetsNothing()
    {
        QTemporaryDir dir;
        // 2000 empty files spread over 20 folders, so the count is still running when the model is
        // deleted.
        for (int i = 0; i < 2000; ++i)
            TestFiles::touch(dir.filePath(u"f%1/%2"_s.arg(i % 20).arg(i)));
        auto minutes = std::make_shared<std::atomic<qint64>>(0);
        // Each call to the supplied function returns a value 60,000,000,000 larger than the one
        // before.
        auto* model = new PropertiesModel({dir.path()}, nullptr, [minutes] { return minutes->fetch_add(60'000'000'000); });
        model->start();
        delete model;
        settle();
        // The deleted model's entry has left the registry.
        QVERIFY(!PropertiesModel::running().contains({dir.path()}));
    }

    void aMissingItemGivesOneLineAndTheChangeStaysPending()
    {
        QTemporaryDir dir;
        const QString kept = dir.filePath(u"kept"_s);
        const QString gone = dir.filePath(u"gone"_s);
        TestFiles::touch(kept);
        TestFiles::touch(gone);
        // Starting from 0664 makes the effect of the lock visible in the mode.
        QVERIFY(::chmod(QFile::encodeName(kept).constData(), 0664) == 0);
        PropertiesModel model({gone, kept});
        QVERIFY(!model.startedLocked());
        model.setLocked(true);
        // Removed after the model is built, so the write to it fails while the write to kept goes
        // ahead.
        QVERIFY(QFile::remove(gone));

        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);
        QSignalSpy applied(&model, &PropertiesModel::attributesApplied);
        // The failure comes back as one line: the item's name, then the system's reason.
        QCOMPARE(applyAndWait(model), u"gone: No such file or directory"_s);
        // Files-changed is still posted once, but attributesApplied is not emitted, and the change
        // stays pending.
        QCOMPARE(posted.count(), 1);
        QCOMPARE(applied.count(), 0);
        QVERIFY(model.changed());
        // Locking cleared every write bit: 0664 became 0444.
        QCOMPARE(modeOf(kept), mode_t(0444));
    }

    // A failure is worded when the window gets it, in the language of that moment: the user
    // may switch it while the writes run.
    void aFailureIsWordedInTheLanguageWhenShown()
    {
        QTemporaryDir dir;
        const QString gone = dir.filePath(u"gone"_s);
        TestFiles::touch(gone);
        PropertiesModel model({gone});
        model.setLocked(true);
        QVERIFY(QFile::remove(gone));
        TestEnvironment::setSuiteText(kLanguage, u"pt"_s);
        std::optional<QString> result;
        model.apply([&result](const std::optional<QString>& failures) { result = failures.value_or(QString()); });
        // The writes end while the language is Portuguese; the result is delivered only after the
        // switch to English, and its English wording shows it was worded then.
        Queues::longJobs().waitForDone();
        TestEnvironment::setSuiteText(kLanguage, u"en"_s);
        QTRY_VERIFY(result);
        QCOMPARE(*result, u"gone: No such file or directory"_s);
    }

    // The window may close while the writes run: they finish, files-changed is posted, and
    // nothing reaches the gone model or its window.
    void aModelGoneMidApplyStillHasItsWritesDone()
    {
        QTemporaryDir dir;
        QStringList items;
        for (int n = 0; n < 2000; ++n) {
            // Four-digit, zero-padded names such as "item 0007".
            items.append(dir.filePath(u"item %1"_s.arg(n, 4, 10, QLatin1Char('0'))));
            TestFiles::touch(items.last());
        }
        auto* model = new PropertiesModel(items);
        model->setHidden(true);
        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);
        bool delivered = false;
        model->apply([&delivered](const std::optional<QString>&) { delivered = true; });
        // Deleted straight after apply(), while the writes for 2000 items are still queued.
        delete model;
        QTRY_COMPARE(posted.count(), 1);
        settle();
        QVERIFY(!delivered);
        // The .hidden list ends up with one line per item.
        QCOMPARE(TestFiles::read(dir.filePath(u".hidden"_s)).count('\n'), items.size());
    }

    // Opening a window on many hidden items of one folder reads its list once, not per item.
    void manyHiddenItemsAreReadFromOneList()
    {
        QTemporaryDir dir;
        QStringList items;
        QByteArray list;
        for (int n = 0; n < 5000; ++n) {
            const QString name = u"item %1"_s.arg(n, 4, 10, QLatin1Char('0'));
            items.append(dir.filePath(name));
            TestFiles::touch(items.last());
            list.append(name.toUtf8()).append('\n');
        }
        TestFiles::write(dir.filePath(u".hidden"_s), list);

        FolderEvents events(dir.path());
        PropertiesModel model(items);
        // The hidden state is read later, so it is polled.
        QTRY_VERIFY(model.startedHidden());
        QVERIFY(model.hidden());
        events.read();
        // The folder's .hidden was opened once for all 5000 items.
        QCOMPARE(events.opened.count(".hidden"), 1);
    }

    void hidingSeveralItemsStartsOffAndHidesAll()
    {
        QTemporaryDir dir;
        for (const QString& name : {u"one"_s, u"two"_s, u"three"_s})
            TestFiles::touch(dir.filePath(name));
        // Only one of the three is listed, so the mixed state starts as not hidden.
        TestFiles::write(dir.filePath(u".hidden"_s), "one\n");
        PropertiesModel model({dir.filePath(u"one"_s), dir.filePath(u"three"_s), dir.filePath(u"two"_s)});
        QVERIFY(!model.startedHidden());
        QVERIFY(!model.hidden());
        QVERIFY(!model.changed());

        model.setHidden(true);
        QVERIFY(model.changed());
        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);
        QSignalSpy applied(&model, &PropertiesModel::attributesApplied);
        QCOMPARE(applyAndWait(model), std::nullopt);
        // "one" stays listed once and is not added again.
        QCOMPARE(TestFiles::read(dir.filePath(u".hidden"_s)), QByteArray("one\nthree\ntwo\n"));
        QCOMPARE(posted.count(), 1);
        QCOMPARE(applied.count(), 1);
        QVERIFY(model.startedHidden());
        QVERIFY(!model.changed());
        // A new model on items now all listed starts hidden.
        QVERIFY(PropertiesModel({dir.filePath(u"one"_s), dir.filePath(u"two"_s)}).startedHidden());
    }
};

PELMORA_TEST_MAIN(PropertiesModelTest)
#include "tst_propertiesmodel.moc"
