/*
 * Tests archiving and extraction as a listed window drives them: zipping a selection, naming and
 * filling the extraction folder, refusing bad archives, clearing staging folders, and undoing an
 * extraction. The anonymous-namespace helpers build archives with libarchive, list them back with
 * bsdtar and poll the file system. StalledExtraction forks a child that extracts from a FIFO, so a
 * test can hold it inside a file's data and then kill it. Each test works in its own
 * QTemporaryDir. initTestCase sets Portuguese first, so default names such as "Arquivos" and
 * messages are compared in that language.
 */
#include "ListedWindow.h"
#include "TestEnvironment.h"
#include "UndoStep.h"
#include "TestFiles.h"
#include "model/ErrorReasons.h"
#include "model/FileOps.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "model/TarrowUndo.h"
#include "platform/FileSystem.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"
#include "platform/StagingFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Writes an archive holding exactly these entries: names ending in "/" are folders, the rest
// files with their own name as content. ZIP when `zip`, else gzip-compressed tar.
void writeArchive(const QString& path, const QStringList& entries, bool zip)
{
    archive* out = archive_write_new();
    if (zip) {
        archive_write_set_format_zip(out);
    } else {
        // Tar entries get the gzip filter, so names like .tar.gz, .tgz and .TAR.GZ all receive the
        // same kind of content.
        archive_write_set_format_pax_restricted(out);
        archive_write_add_filter_gzip(out);
    }
    // On failure QCOMPARE records it and returns from this helper alone; the calling test goes on
    // and fails at its own checks.
    QCOMPARE(archive_write_open_filename(out, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const QString& name : entries) {
        // The UTF-8 name serves as both path and content, so a file entry's size is its name's
        // byte length: "a.txt" holds 5 bytes.
        const QByteArray bytes = name.toUtf8();
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, bytes.constData());
        const bool folder = name.endsWith(QLatin1Char('/'));
        archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, folder ? 0755 : 0644);
        archive_entry_set_size(entry, folder ? 0 : bytes.size());
        archive_write_header(out, entry);
        if (!folder)
            archive_write_data(out, bytes.constData(), bytes.size());
        archive_entry_free(entry);
    }
    archive_write_close(out);
    archive_write_free(out);
}

// Returns the archive's entry names sorted, so entry order does not matter; folders keep their
// trailing "/". If bsdtar fails or outlasts waitForFinished's default 30 seconds, the result is
// the single "<unreadable>" marker, so a comparison still shows a readable value.
QStringList listed(const QString& archive)
{
    QProcess bsdtar;
    // bsdtar itself lists UTF-8 names only under a UTF-8 locale, which CI may not set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    bsdtar.setProcessEnvironment(environment);
    bsdtar.start(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), archive});
    if (!bsdtar.waitForFinished() || bsdtar.exitCode() != 0)
        return {QStringLiteral("<unreadable>")};
    QStringList names = QString::fromUtf8(bsdtar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    return names;
}

QStringList contents(const QString& folder)
{
    // Hidden and system entries are included so that staging folders and leftovers show up in
    // comparisons; "." and ".." are left out, and the list is sorted by name.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A plain tar holding one file `name` of `size` bytes.
QByteArray tarWithOneFile(const char* name, qsizetype size)
{
    // Room for the data plus 64 KiB for the header and end blocks. After close, `used` holds the
    // bytes actually written, and truncate cuts the buffer to that.
    QByteArray tar(size + (64 << 10), '\0');
    size_t used = 0;
    archive* out = archive_write_new();
    archive_write_set_format_ustar(out);
    // No padding to a full record: a 1 MiB file gives 512 header + 1,048,576 data + 1,024 end
    // bytes = 1,050,112 bytes.
    archive_write_set_bytes_in_last_block(out, 1);
    archive_write_open_memory(out, tar.data(), tar.size(), &used);
    archive_entry* entry = archive_entry_new();
    archive_entry_copy_pathname(entry, name);
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, size);
    archive_write_header(out, entry);
    // The file's content is `size` bytes of 'd'.
    archive_write_data(out, QByteArray(size, 'd').constData(), size);
    archive_entry_free(entry);
    archive_write_close(out);
    archive_write_free(out);
    tar.truncate(qsizetype(used));
    return tar;
}

// Opens the FIFO at `path` for writing once the process `child` (0: this one) has opened it
// for reading; -1 when the child ends first.
int openWhenRead(const QString& path, pid_t child)
{
    QElapsedTimer timer;
    timer.start();
    // Polls for up to 60 seconds and returns -1 when time runs out.
    while (timer.elapsed() < 60'000) {
        // A non-blocking write open of a FIFO fails with ENXIO while no reader has it open. Only
        // that error is retried; success or any other error returns at once. The descriptor stays
        // non-blocking, so later writes can return EAGAIN.
        const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO)
            return fd;
        // Zeroed so si_pid stays 0 when WNOHANG finds the child still running.
        siginfo_t ended {};
        // Left unreaped (WNOWAIT): the caller waits for the child itself.
        if (child != 0
            && (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid == child))
            return -1;
        usleep(1000);
    }
    return -1;
}

// Waits until a file named `name` with data in it stands anywhere below `folder`.
bool waitForFileWithData(const QString& folder, const QString& name)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60'000) {
        // The search is recursive, because the file is written inside a staging folder rather than
        // directly in `folder`. A size above zero means the extractor has started on the file's
        // data, not merely created it.
        QDirIterator found(folder, {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (found.hasNext()) {
            if (found.nextFileInfo().size() > 0)
                return true;
        }
        usleep(1000);
    }
    return false;
}

// The staging folders in `folder`, by name.
QStringList stagingFolders(const QString& folder)
{
    // Only folders count, so a plain file with a staging-like name is never listed.
    return QDir(folder).entryList({QStringLiteral(".orvane-extract-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// An extraction in a child process of the tar at `archive`, made a FIFO, so that it waits
// where the test stops feeding it: inside the data of its one file.
class StalledExtraction {
public:
    // Order matters: the FIFO exists before the fork, so the child's extraction opens it and
    // blocks on reads. The parent then feeds the header and part of the data and never sends the
    // rest.
    explicit StalledExtraction(const QString& archive)
    {
        TestFiles::fifo(archive);
        const QByteArray tar = tarWithOneFile("grande.bin", 1 << 20);
        m_child = fork();
        if (m_child == 0) {
            // The child is all worker: it does the job's part and ends.
            OffMainThread::setMode(OffMainThread::Mode::allow);
            const std::atomic<bool> running{false};
            // _exit skips exit handlers and Qt teardown inherited from the parent. The status is 0
            // when extractBeside reports success and 1 otherwise.
            _exit(FileOps::extractBeside(archive, running) ? 0 : 1);
        }
        // When fork fails, m_child stays negative and m_caught stays false, and kill() then
        // reports false.
        if (m_child < 0)
            return;
        m_feed = openWhenRead(archive, m_child);
        // The header and a first part of the data: less than a pipe holds, so it goes at once.
        const bool fed = m_feed >= 0 && write(m_feed, tar.constData(), 512 + (32 << 10)) == 512 + (32 << 10);
        // m_caught is true only if the file appears with data somewhere below the archive's
        // folder.
        m_caught = fed && waitForFileWithData(Paths::parent(archive), QStringLiteral("grande.bin"));
    }
    // The destructor also kills the child, so a failed check never leaves an extraction running.
    ~StalledExtraction() { kill(); }
    StalledExtraction(const StalledExtraction&) = delete;
    StalledExtraction& operator=(const StalledExtraction&) = delete;

    // Whether the extraction was caught inside its file.
    bool caught() const { return m_caught; }

    // Kills the extraction as a crash would; true once it is gone.
    bool kill()
    {
        // m_child is 0 once the child has been reaped, so a repeated call reports true; a negative
        // value means fork failed, so it reports false.
        if (m_child <= 0)
            return m_child == 0;
        ::kill(m_child, SIGKILL);
        int status = 0;
        const bool reaped = waitpid(m_child, &status, 0) == m_child;
        m_child = 0;
        // The feed is closed only after the child is gone, so the extraction never sees an end of
        // input before it dies.
        if (m_feed >= 0)
            close(m_feed);
        m_feed = -1;
        return reaped;
    }

private:
    pid_t m_child = -1;
    int m_feed = -1;
    bool m_caught = false;
};

} // namespace

class ArchiveActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Makes generated names and messages Portuguese, which the expected strings below rely on.
    void initTestCase() { Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt")}); }

    void oneFileBesideATakenName()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("notas.txt")), "notas");
        TestFiles::write(dir.filePath(QStringLiteral("notas.zip")), "older");
        const auto state = listedWindow(dir.path(), {QStringLiteral("notas.txt")});
        QVERIFY(state);
        // One selected item gives an archive named after it. "notas.zip" is already taken, so the
        // name becomes "notas (2).zip", and the older file keeps its 5 bytes.
        state->zipSelection();
        const QString archive = dir.filePath(QStringLiteral("notas (2).zip"));
        // QTRY because zipping ends asynchronously; afterwards the new archive alone is selected.
        QTRY_COMPARE(state->selection(), QSet<QString>{archive});
        QCOMPARE(listed(archive), QStringList{QStringLiteral("notas.txt")});
        QCOMPARE(QFile(dir.filePath(QStringLiteral("notas.zip"))).size(), qint64(5));
    }

    void severalItemsGoInOneTopFolder()
    {
        QTemporaryDir dir;
        TestFiles::createFiles(dir.path(), {{u"a.txt"_s, "a"}, {u"b.txt"_s, "b"}, {u"c/"_s}});
        // The snapshot is taken before zipping, so the final comparison shows that every staging
        // copy made in the temp folder was removed.
        const QStringList tempBefore = contents(QDir::tempPath());
        const auto state = listedWindow(dir.path(), {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c")});
        QVERIFY(state);
        state->zipSelection();
        const QString archive = dir.filePath(QStringLiteral("Arquivos.zip"));
        QTRY_COMPARE(state->selection(), QSet<QString>{archive});
        // Several items go under one top folder that takes the archive's name.
        QCOMPARE(listed(archive), QStringList({QStringLiteral("Arquivos/"), QStringLiteral("Arquivos/a.txt"),
                                              QStringLiteral("Arquivos/b.txt"), QStringLiteral("Arquivos/c/")}));
        // The staging copies are gone.
        QCOMPARE(contents(QDir::tempPath()), tempBefore);
    }

    void extractionFolder_data()
    {
        QTest::addColumn<QString>("archiveName");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QStringList>("expected");

        // Columns: the archive's name, the entries written into it, the folder expected beside it,
        // and that folder's expected contents.
        QTest::newRow("one top folder is lifted") << "fotos.zip"
            << QStringList{u"fotos/"_s, u"fotos/a.jpg"_s, u"fotos/b.jpg"_s, u"__MACOSX/"_s, u"__MACOSX/fotos/._a.jpg"_s, u".DS_Store"_s}
            << "fotos" << QStringList{u"a.jpg"_s, u"b.jpg"_s};
        QTest::newRow("two top entries stay together") << "dados.tar.gz"
            << QStringList{u"um.txt"_s, u"dois/"_s, u"dois/x.txt"_s} << "dados" << QStringList{u"dois"_s, u"um.txt"_s};
        QTest::newRow("a single file is not lifted") << "só.tgz" << QStringList{u"leia.txt"_s} << "só" << QStringList{u"leia.txt"_s};
        // Only the last suffix, ".GZ", is removed, so the folder keeps ".TAR".
        QTest::newRow("upper-case tar keeps its .TAR") << "backup.TAR.GZ" << QStringList{u"a.txt"_s, u"b.txt"_s} << "backup.TAR" << QStringList{u"a.txt"_s, u"b.txt"_s};
    }

    void extractionFolder()
    {
        QFETCH(QString, archiveName);
        QFETCH(QStringList, entries);
        QFETCH(QString, folderName);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString archive = dir.filePath(archiveName);
        // Only a ".zip" name gets ZIP; every other row gets gzip-compressed tar, whatever its
        // suffix.
        writeArchive(archive, entries, archiveName.endsWith(QLatin1String(".zip")));
        const auto state = listedWindow(dir.path());
        QVERIFY(state);
        state->extract(archive);
        const QString dest = dir.filePath(folderName);
        // The window moves into the new folder once extraction ends, and the folder it came from
        // is last in its back history.
        QTRY_COMPARE(state->place(), Place::folder(dest));
        QCOMPARE(contents(dest), expected);
        QCOMPARE(state->back().last(), Place::folder(dir.path()));
        // Only the archive and the new folder: no lift folder is left behind.
        QCOMPARE(contents(dir.path()).size(), 2);
    }

    void failedExtractionLeavesNothing_data()
    {
        QTest::addColumn<QString>("archiveName");
        QTest::addColumn<QStringList>("entries");
        // No entries: the file gets bytes that no reader accepts as an archive.
        QTest::newRow("corrupt") << "quebrado.zip" << QStringList();
        // "../evil.txt" would land one level above the extraction folder.
        QTest::newRow("climbs out") << "mau.tar.gz" << QStringList{u"ok.txt"_s, u"../evil.txt"_s};
        QTest::newRow("absolute") << "mau.zip" << QStringList{u"/tmp/pelmora-evil.txt"_s};
    }

    void failedExtractionLeavesNothing()
    {
        QFETCH(QString, archiveName);
        QFETCH(QStringList, entries);
        QTemporaryDir dir;
        // The archive sits in "home", so a climbing entry would land in `dir`, which is checked
        // for evil.txt at the end.
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        const QString archive = Paths::child(home, archiveName);
        if (entries.isEmpty())
            TestFiles::write(archive, "PK\x03\x04 this is not really a zip");
        else
            writeArchive(archive, entries, archiveName.endsWith(QLatin1String(".zip")));
        const auto state = listedWindow(home);
        QVERIFY(state);
        state->extract(archive);
        QTRY_COMPARE(state->message(), std::optional<QString>(QStringLiteral("Não foi possível extrair este arquivo.")));
        // Loading has ended before the folder is checked, so any cleanup is finished.
        QTRY_VERIFY(!state->loading());
        // Only the archive remains: no destination folder, no staging folder, and not even the
        // good "ok.txt" entry.
        QCOMPARE(contents(home), QStringList{archiveName});
        QVERIFY(!TestFiles::exists(dir.filePath(QStringLiteral("evil.txt"))));
        QVERIFY(!TestFiles::exists(QStringLiteral("/tmp/pelmora-evil.txt")));
    }

    // An extraction killed halfway through a file leaves nothing that looks finished: no
    // folder named like the archive, only the hidden folder it was staged in.
    void killedExtractionLeavesNoFinishedFolder()
    {
        QTemporaryDir dir;
        StalledExtraction extraction(dir.filePath(QStringLiteral("dados.tar")));
        // kill() runs before the caught() check, so the child is reaped even when that check
        // fails.
        QVERIFY(extraction.kill());
        QVERIFY(extraction.caught());
        // Hidden entries are left out of this listing, so the staging folder does not appear and
        // no visible "dados" folder stands.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList{QStringLiteral("dados.tar")});
    }

    // A device node in a tar is left out: the window shows the folder without it and one line
    // that names it.
    void deviceNodeGivesALine()
    {
        QTemporaryDir dir;
        const QString tar = dir.filePath(QStringLiteral("sistema.tar"));
        archive* out = archive_write_new();
        // A plain tar without compression; the character-device entry is the one extraction must
        // leave out.
        archive_write_set_format_pax_restricted(out);
        QCOMPARE(archive_write_open_filename(out, QFile::encodeName(tar).constData()), ARCHIVE_OK);
        for (const char* name : {"tty0", "leia.txt"}) {
            archive_entry* entry = archive_entry_new();
            archive_entry_copy_pathname(entry, name);
            const bool node = qstrcmp(name, "tty0") == 0;
            archive_entry_set_filetype(entry, node ? AE_IFCHR : AE_IFREG);
            archive_entry_set_rdev(entry, makedev(4, 0));
            archive_entry_set_perm(entry, 0620);
            archive_entry_set_size(entry, node ? 0 : 4);
            archive_write_header(out, entry);
            if (!node)
                archive_write_data(out, "leia", 4);
            archive_entry_free(entry);
        }
        archive_write_close(out);
        archive_write_free(out);
        const auto state = listedWindow(dir.path());
        QVERIFY(state);
        state->extract(tar);
        const QString dest = dir.filePath(QStringLiteral("sistema"));
        QTRY_COMPARE(state->place(), Place::folder(dest));
        // The single message line is the node's name followed by the reason for EOPNOTSUPP.
        QCOMPARE(state->message(), std::optional<QString>(QStringLiteral("tty0: ") + ErrorReasons::reason(EOPNOTSUPP)));
        QCOMPARE(contents(dest), QStringList{QStringLiteral("leia.txt")});
    }

    // A staging folder whose extraction was killed goes at the next extraction beside it; one
    // whose extraction still runs, in this process or another, stays.
    void deadStagingFoldersGoAtTheNextExtraction()
    {
        QTemporaryDir dir;
        StalledExtraction extraction(dir.filePath(QStringLiteral("dados.tar")));
        // Taken while the child is stalled: the staging folder of the other process.
        const QStringList otherProcess = stagingFolders(dir.path());
        std::optional<StagingFolder> live;
        live.emplace(dir.path(), QStringLiteral(".orvane-extract-"));
        // An error of 0 means the staging folder in this process was made.
        QCOMPARE(live->error(), 0);
        TestFiles::touch(live->path() + QStringLiteral("/parte.txt"));
        // Named like a staging folder, but not by one: somebody else's.
        TestFiles::touch(dir.filePath(QStringLiteral(".orvane-extract-minha/nota.txt")));

        const QString archive = dir.filePath(QStringLiteral("b.zip"));
        writeArchive(archive, {QStringLiteral("b.txt")}, true);
        // Runs extractBeside on a worker thread and reports whether it produced a value.
        const auto extractHere = [&archive] {
            const std::atomic<bool> running{false};
            return TestFiles::onWorker([&] { return FileOps::extractBeside(archive, running); }).has_value();
        };
        // The first run, made while the child still lives: extracts "b" and must leave every
        // existing staging folder in place.
        const bool whileRunning = extractHere();
        const QStringList besideRunning = stagingFolders(dir.path());
        QVERIFY(extraction.kill());
        QVERIFY(extraction.caught());
        // Exactly one staging folder belonged to the stalled child.
        QCOMPARE(otherProcess.size(), 1);
        QVERIFY(whileRunning);
        QStringList expected{QStringLiteral(".orvane-extract-minha"), otherProcess.first(), Paths::fileName(live->path())};
        expected.sort();
        QCOMPARE(besideRunning, expected);

        // After the kill, the next extraction removes the dead child's folder, while the live one,
        // with its file, and the look-alike folder stay.
        QVERIFY(extractHere());
        expected.removeOne(otherProcess.first());
        QCOMPARE(stagingFolders(dir.path()), expected);
        QVERIFY(TestFiles::exists(live->path() + QStringLiteral("/parte.txt")));
        // Destroying the StagingFolder means that, once the third extraction has run, its folder
        // no longer appears in the final list.
        live.reset();
        QVERIFY(extractHere());
        // Three extractions of b.zip each take the next free name: "b", "b (2)", "b (3)".
        QCOMPARE(contents(dir.path()), QStringList({QStringLiteral(".orvane-extract-minha"), QStringLiteral("b"), QStringLiteral("b (2)"),
                                                    QStringLiteral("b (3)"), QStringLiteral("b.zip"), QStringLiteral("dados.tar")}));
    }

    // An extraction has no cancel: one whose window closed midway still ends, and its folder
    // is recorded for undo all the same.
    void closedWindowsExtractionRunsToItsEnd()
    {
        QTemporaryDir dir;
        auto state = listedWindow(dir.path());
        QVERIFY(state);
        const QString archive = dir.filePath(QStringLiteral("dados.tar"));
        // A FIFO, so the extraction running in this process blocks until the test feeds it.
        TestFiles::fifo(archive);
        const QByteArray tar = tarWithOneFile("grande.bin", 1 << 20);
        // The spy is attached before extraction starts, so the end's signal cannot be missed.
        QSignalSpy ended(&Notifications::shared(), &Notifications::filesChanged);
        state->extract(archive);
        // The reader is a thread of this process, so there is no child to watch, and only the
        // 60-second limit applies.
        const int feed = openWhenRead(archive, 0);
        QVERIFY(feed >= 0);
        qsizetype sent = write(feed, tar.constData(), 512 + (32 << 10));
        QVERIFY(waitForFileWithData(dir.path(), QStringLiteral("grande.bin")));
        // The window closes while its extraction is stalled inside grande.bin.
        state.reset();
        // Feeds the rest. On a full pipe, write returns EAGAIN, and events are processed for up to
        // 1 ms so the main thread keeps running. Any other error ends the loop, and the size check
        // then fails.
        while (sent < tar.size()) {
            const ssize_t written = write(feed, tar.constData() + sent, size_t(tar.size() - sent));
            if (written < 0 && errno != EAGAIN)
                break;
            if (written > 0)
                sent += written;
            else
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        // Closing the write end gives the extractor its end of input.
        close(feed);
        QCOMPARE(sent, tar.size());
        // The end, on the main thread, records the undo step and then says files changed.
        QTRY_VERIFY(!ended.isEmpty());
        const QString extracted = dir.filePath(QStringLiteral("dados/grande.bin"));
        QCOMPARE(QFileInfo(extracted).size(), qint64(1) << 20);
        // The undo step recorded at the end removes the extracted folder, even though the window
        // was gone.
        QVERIFY(!undoStep());
        QVERIFY(!TestFiles::exists(dir.filePath(QStringLiteral("dados"))));
    }

    void undoAfterExtractionTrashesTheFolder()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("pacote.zip"));
        writeArchive(archive, {QStringLiteral("x.txt"), QStringLiteral("y.txt")}, true);
        const auto state = listedWindow(dir.path());
        QVERIFY(state);
        state->extract(archive);
        const QString dest = dir.filePath(QStringLiteral("pacote"));
        QTRY_COMPARE(state->place(), Place::folder(dest));
        // Undo takes away the extracted folder and leaves the archive it came from.
        QVERIFY(!undoStep());
        QVERIFY(!TestFiles::exists(dest));
        QVERIFY(TestFiles::exists(archive));
    }
};

PELMORA_TEST_MAIN(ArchiveActionsTest)
#include "tst_archiveactions.moc"
