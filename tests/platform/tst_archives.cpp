/*
 * Tests archive writing and extraction against real archives built with libarchive and checked
 * with outside tools such as bsdtar and python3. Helpers at the top write tar and stored ZIP files
 * entry by entry, read the UTF-8 flags out of ZIP headers, run tools under a UTF-8 locale, and
 * watch a forked child's open descriptors. Every extraction in a test goes through extractAnew,
 * which first makes the target folder as a staging folder would be, so a failed extraction is
 * expected to leave that folder gone again. Jobs get the never-set flag kRunning unless a test
 * cancels on purpose.
 */
#include "ScratchVolume.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "platform/Archives.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// One archive entry given as raw bytes, so a name can hold climbs, absolute paths or bytes that
// are not UTF-8; an empty symlink makes it a regular file holding content.
struct Entry {
    QByteArray path;
    QByteArray content;
    QByteArray symlink; // when set, the entry is a link to this
};

// Writes a gzip-compressed tar with exactly these entries, names untouched.
bool writeTar(const QString& path, const QList<Entry>& entries)
{
    archive* tar = archive_write_new();
    archive_write_set_format_pax_restricted(tar);
    archive_write_add_filter_gzip(tar);
    if (archive_write_open_filename(tar, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_copy_pathname(entry, e.path.constData());
        archive_entry_set_perm(entry, 0644);
        // A link entry carries only its target, with no size or data; a regular entry needs its
        // size set before the header so that the data written after it matches.
        if (!e.symlink.isEmpty()) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_copy_symlink(entry, e.symlink.constData());
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, e.content.size());
        }
        archive_write_header(tar, entry);
        // Only regular entries have data to write; a link entry ends with its header.
        if (e.symlink.isEmpty())
            archive_write_data(tar, e.content.constData(), e.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(tar);
    archive_write_free(tar);
    return true;
}

// Writes a ZIP holding `content` as "dados.txt", stored uncompressed so that the content's
// bytes can be found and damaged in place.
bool writeStoredZip(const QString& path, const QByteArray& content)
{
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    // Store mode keeps the content's bytes verbatim inside the file, which badChecksumFails relies
    // on to find them with indexOf and damage one.
    archive_write_set_options(zip, "zip:compression=store");
    if (archive_write_open_filename(zip, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    archive_entry* entry = archive_entry_new();
    archive_entry_copy_pathname(entry, "dados.txt");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, content.size());
    archive_write_header(zip, entry);
    archive_write_data(zip, content.constData(), content.size());
    archive_entry_free(entry);
    archive_write_close(zip);
    archive_write_free(zip);
    return true;
}

// The cancel flag handed to every job that should run to its end: it is never set.
const std::atomic<bool> kRunning{false};

// Extracts into a folder made for the job at `folder`, as an extraction's staging folder is.
bool extractAnew(const QString& archive, const QString& folder, bool zip, const std::atomic<bool>& cancelled,
                 QList<FileError>* skipped = nullptr)
{
    // mkdir, unlike mkpath, fails when the folder already exists, so every extraction starts in a
    // folder made just for it; a failure records a test failure and returns false.
    if (!QDir().mkdir(folder)) {
        QTest::qFail("the folder to extract into could not be made", __FILE__, __LINE__);
        return false;
    }
    // When given, skipped receives the entries Archives::extract left out, as
    // deviceNodesAreLeftOut checks.
    return Archives::extract(archive, folder, zip, cancelled, skipped);
}

QStringList entries(const QString& folder)
{
    // Lists every name, hidden and system ones included, sorted by name, so a comparison also sees
    // any leftover temporary file.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Per entry name of a ZIP, whether it is marked as UTF-8 (general-purpose flag bit 11): 1 or
// 0 when its central and local headers agree, -1 when they do not.
QMap<QByteArray, int> utf8Flags(const QByteArray& zip)
{
    // Read the little-endian 16- and 32-bit fields that ZIP headers store, at a byte offset into
    // the archive.
    const auto u16 = [&zip](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    const auto u32 = [&zip](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    QMap<QByteArray, int> flags;
    // The end of central directory record is searched from the back; its fixed part is 22 bytes,
    // so a shorter tail means no usable directory and an empty map.
    const qsizetype end = zip.lastIndexOf("PK\x05\x06");
    if (end < 0 || end + 22 > zip.size())
        return flags;
    // Offset 16 of the end record holds where the central directory starts, offset 10 the total
    // count of entries.
    qsizetype at = u32(end + 16);
    // Walks the central headers while entries remain, each one starting with its signature and
    // having its fixed 46-byte part before the end record.
    for (int n = u16(end + 10); n > 0 && at + 46 <= end && zip.mid(at, 4) == "PK\x01\x02"; --n) {
        // The name follows the fixed part of the central header; its length is at offset 28.
        const QByteArray name = zip.mid(at + 46, u16(at + 28));
        const bool central = u16(at + 8) & 0x800;
        // Offset 42 points at the entry's local header, which must carry its signature, the same
        // name after its own 30-byte fixed part, and the same bit 11 in its flags at offset 6.
        const qsizetype local = u32(at + 42);
        const bool agrees = zip.mid(local, 4) == "PK\x03\x04" && zip.mid(local + 30, u16(local + 26)) == name
            && bool(u16(local + 6) & 0x800) == central;
        // Example: a name flagged in both headers gives 1, flagged in neither gives 0, and flagged
        // only in the central header gives -1.
        flags.insert(name, agrees ? int(central) : -1);
        // Steps over the fixed part, the name, the extra field and the comment, whose lengths sit
        // at offsets 28, 30 and 32.
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    return flags;
}

// Exit code and both outputs of a finished tool; the default -1 with empty outputs stands for a
// tool that did not finish normally.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray errors;
};

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // bsdtar itself lists UTF-8 names only under a UTF-8 locale, which CI may not set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // waitForFinished uses Qt's default timeout of 30 seconds; a timeout or a crash returns the
    // default-constructed run.
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Waits until the process `child` holds a file open in `folder`, outside `source`, with at least
// a mebibyte written to it: an archive in the making, named or not. False when the child ends
// first.
bool waitForArchiveInTheMaking(pid_t child, const QString& folder, const QString& source)
{
    // Each entry of /proc/PID/fd is a symlink naming what that descriptor refers to.
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(child);
    QElapsedTimer timer;
    timer.start();
    // Gives up after a minute of polling.
    while (timer.elapsed() < 60'000) {
        // With WNOHANG the call returns at once, and si_pid stays zero while the child is still
        // running.
        siginfo_t ended {};
        // Left unreaped (WNOWAIT): the caller waits for the child itself.
        if (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid == child)
            return false;
        // Rescans every descriptor on each pass, since the output file may be opened at any
        // moment.
        for (const QString& fd : QDir(descriptors).entryList(QDir::Files | QDir::System)) {
            const QString link = descriptors + QLatin1Char('/') + fd;
            const QString target = QFile::symLinkTarget(link);
            struct stat info {};
            // A regular file inside `folder` but not inside `source` is the output; stat through
            // the fd link reaches the open file itself, so st_size is what has been written so
            // far.
            if (target.startsWith(folder + QLatin1Char('/')) && !Paths::isSameOrInside(target, source)
                && stat(QFile::encodeName(link).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= (1 << 20))
                return true;
        }
        // Polls about every millisecond so the child is caught soon after passing the mebibyte.
        usleep(1000);
    }
    return false;
}

} // namespace

class ArchivesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A ZIP of a folder lists that folder as its top entry, over a subfolder, a non-ASCII name and
    // a symlink, and extracts back to the same content.
    void zipHoldsTheSourceAsItsTopEntryAndReadsBack()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Fotos"));
        TestFiles::createFiles(source, {{u"2024/"_s}, {u"Relatório.txt"_s, "texto"}, {u"2024/a.jpg"_s, QByteArray(100'000, 'j')}});
        // A relative link to a sibling file, which must still point at it once extracted.
        QCOMPARE(symlink("Relatório.txt", QFile::encodeName(source + QStringLiteral("/atalho")).constData()), 0);
        const QString zip = dir.filePath(QStringLiteral("Fotos.zip"));
        QVERIFY(Archives::writeZip(source, zip, kRunning));

        QProcess bsdtar;
        // bsdtar itself lists UTF-8 names only under a UTF-8 locale, which CI may not set.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        bsdtar.setProcessEnvironment(environment);
        bsdtar.start(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), zip});
        QVERIFY(bsdtar.waitForFinished());
        QCOMPARE(bsdtar.exitCode(), 0);
        // Split into lines and sorted, since the listing follows the writer's order.
        QStringList listed = QString::fromUtf8(bsdtar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        listed.sort();
        QCOMPARE(listed, QStringList({QStringLiteral("Fotos/"), QStringLiteral("Fotos/2024/"), QStringLiteral("Fotos/2024/a.jpg"),
                                      QStringLiteral("Fotos/Relatório.txt"), QStringLiteral("Fotos/atalho")}));
        // Only files are listed, so the source folder is left out: beside it only the finished ZIP
        // remains, with no hidden temporary file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files), QStringList{QStringLiteral("Fotos.zip")});

        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(extractAnew(zip, out, true, kRunning));
        QCOMPARE(TestFiles::read(out + QStringLiteral("/Fotos/Relatório.txt")), QByteArray("texto"));
        QCOMPARE(TestFiles::read(out + QStringLiteral("/Fotos/2024/a.jpg")), QByteArray(100'000, 'j'));
        // symLinkTarget resolves the relative link to an absolute path, so this proves the
        // extracted link still names its sibling file.
        QCOMPARE(QFile::symLinkTarget(out + QStringLiteral("/Fotos/atalho")), out + QStringLiteral("/Fotos/Relatório.txt"));
    }

    // Only a name that is UTF-8 is marked so; another keeps its bytes unmarked, which readers
    // take as a legacy code page instead of refusing the whole archive or skipping the entry.
    void zipMarksOnlyUtf8NamesAsUtf8()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Nomes"));
        // A name whose bytes are not valid UTF-8, turned into a QString by Paths::decoded so
        // TestFiles can make the file under these bytes.
        const QByteArray latin1 = "caf\xe9.txt";
        TestFiles::createFiles(source, {{u"Relatório.txt"_s, "utf-8"}, {Paths::decoded(latin1), "latin-1"}});
        const QString zip = dir.filePath(QStringLiteral("Nomes.zip"));
        QVERIFY(Archives::writeZip(source, zip, kRunning));

        const QMap<QByteArray, int> flags = utf8Flags(TestFiles::read(zip));
        // Three entries: the top folder and both files; the folder's name is ASCII, so its flag is
        // not checked.
        QCOMPARE(flags.size(), 3);
        // The default of -2 tells a missing entry apart from the -1 of headers that disagree.
        QCOMPARE(flags.value(u"Nomes/Relatório.txt"_s.toUtf8(), -2), 1);
        QCOMPARE(flags.value("Nomes/" + latin1, -2), 0);

        const ToolRun bsdtar = runTool(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), zip});
        QCOMPARE(bsdtar.exitCode, 0);
        QCOMPARE(bsdtar.errors, QByteArray());
        // Three listed lines and nothing on stderr: bsdtar reads the unflagged name as well.
        QCOMPARE(bsdtar.out.count('\n'), 3);
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        // Python's zipfile must open the archive and read every entry; the sizes sum to 12, five
        // bytes of "utf-8" plus seven of "latin-1".
        const ToolRun zipfile = runTool(python, {QStringLiteral("-c"),
            QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nprint(sum(len(z.read(n)) for n in z.namelist()))"), zip});
        QCOMPARE(zipfile.errors, QByteArray());
        QCOMPARE(zipfile.out, QByteArray("12\n"));

        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(extractAnew(zip, out, true, kRunning));
        QCOMPARE(TestFiles::read(out + QStringLiteral("/Nomes/") + Paths::decoded(latin1)), QByteArray("latin-1"));
        // QTemporaryDir cannot remove names that are not UTF-8.
        QVERIFY(FileSystem::removeTree(out).isEmpty());
        // The source also holds the non-UTF-8 name, so it is removed the same way.
        QVERIFY(FileSystem::removeTree(source).isEmpty());
    }

    // A compression killed while it writes leaves nothing in the folder: no archive under its
    // name, and no partial one under any other.
    void killedCompressionLeavesNothing()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Fotos"));
        // Noise does not compress: the writing takes long enough to be caught in the middle.
        QByteArray noise(32 << 20, Qt::Uninitialized);
        // A fixed seed gives the same data on each run; the 32 MiB are filled four bytes at a
        // time.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        TestFiles::createFiles(source, {{u"ruido.bin"_s, noise}});
        // The child does the writing so it can be killed in the middle without ending the test
        // process; it leaves through _exit so the test framework's teardown does not run in it.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0)
            _exit(Archives::writeZip(source, dir.filePath(QStringLiteral("Fotos.zip")), kRunning) ? 0 : 1);
        // Once the child has a mebibyte in an open output file, it is killed with SIGKILL, giving
        // it no chance to clean up.
        const bool caught = waitForArchiveInTheMaking(child, dir.path(), source);
        kill(child, SIGKILL);
        int status = 0;
        // The child is reaped in every case, also when it ended on its own before being caught.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(caught, "the compression ended before it could be killed");
        // Only the source folder may remain: neither Fotos.zip nor any partial or temporary file.
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("Fotos")});
    }

    // An existing file at the output name makes writeZip fail and keeps that file's bytes; the
    // count of two shows no temporary file stays behind either.
    void zipNeverReplacesATakenName()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("notas.txt")), "n");
        TestFiles::write(dir.filePath(QStringLiteral("notas.zip")), "someone else's");
        QVERIFY(!Archives::writeZip(dir.filePath(QStringLiteral("notas.txt")), dir.filePath(QStringLiteral("notas.zip")), kRunning));
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("notas.zip"))), QByteArray("someone else's"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).size(), 2);
    }

    // In each row one bad entry must refuse the whole archive, even after a good one; __ABS__ is
    // replaced with the outside folder's absolute path by the test.
    void refusedArchivesWriteNothing_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::newRow("climbs with ..") << QList<Entry>{{"ok.txt", "ok", {}}, {"../evil.txt", "evil", {}}};
        QTest::newRow("hidden climb") << QList<Entry>{{"a/../../evil.txt", "evil", {}}};
        QTest::newRow("absolute path") << QList<Entry>{{"ok.txt", "ok", {}}, {"__ABS__/evil.txt", "evil", {}}};
        // A symlink entry pointing outside, then a file written through that link.
        QTest::newRow("through a link") << QList<Entry>{{"door", {}, "__ABS__"}, {"door/evil.txt", "evil", {}}};
    }

    void refusedArchivesWriteNothing()
    {
        QFETCH(QList<Entry>, entries);
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        // The archive folder sits one level down, so "../evil.txt" would land in `outside`.
        const QString home = outside + QStringLiteral("/home");
        QVERIFY(QDir().mkpath(home));
        for (Entry& e : entries) {
            // The placeholder may appear in a path or in a link target, so both are rewritten.
            e.path.replace("__ABS__", QFile::encodeName(outside));
            e.symlink.replace("__ABS__", QFile::encodeName(outside));
        }
        const QString tar = home + QStringLiteral("/bad.tar.gz");
        QVERIFY(writeTar(tar, entries));
        // Extraction fails, nothing reaches `outside`, and the staging folder made by extractAnew
        // is gone too, with ok.txt and everything else in it.
        QVERIFY(!extractAnew(tar, home + QStringLiteral("/bad"), false, kRunning));
        QVERIFY(!FileSystem::exists(outside + QStringLiteral("/evil.txt")));
        QVERIFY(!FileSystem::exists(home + QStringLiteral("/bad")));
    }

    void notAnArchiveFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("zip");
        QTest::addColumn<QByteArray>("content");
        // Starts like a ZIP local header, then holds no valid ZIP structure.
        QTest::newRow("corrupt zip") << "c.zip" << true << QByteArray("PK\x03\x04 garbage that is not a zip at all");
        // 2048 bytes of 'x', four tar blocks with no valid header among them.
        QTest::newRow("text as tar") << "t.tar" << false << QByteArray(2048, 'x');
        // An empty file counts as no archive rather than as an archive with no entries.
        QTest::newRow("empty file") << "e.tgz" << false << QByteArray();
    }

    void notAnArchiveFails()
    {
        QFETCH(QString, name);
        QFETCH(bool, zip);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(name), content);
        // The row's zip flag picks which reader extract uses.
        QVERIFY(!extractAnew(dir.filePath(name), dir.filePath(QStringLiteral("out")), zip, kRunning));
        QVERIFY(!FileSystem::exists(dir.filePath(QStringLiteral("out"))));
    }

    // gzip around plain text is a valid compressed file, yet no archive.
    void compressedTextIsNoArchive()
    {
        QTemporaryDir dir;
        TestFiles::write(dir.filePath(QStringLiteral("notes.txt")), "just some text\n");
        QProcess gzip;
        // gzip replaces notes.txt with notes.txt.gz in place, which is the name extracted next.
        gzip.start(QStringLiteral("gzip"), {dir.filePath(QStringLiteral("notes.txt"))});
        QVERIFY(gzip.waitForFinished());
        QVERIFY(!extractAnew(dir.filePath(QStringLiteral("notes.txt.gz")), dir.filePath(QStringLiteral("out")), false, kRunning));
        QVERIFY(!FileSystem::exists(dir.filePath(QStringLiteral("out"))));
    }

    // Content that fails its checksum is corrupt, though the reader only warns about it.
    void badChecksumFails()
    {
        QTemporaryDir dir;
        const QByteArray content = "contents of a record that must arrive whole";
        const QString zip = dir.filePath(QStringLiteral("dados.zip"));
        QVERIFY(writeStoredZip(zip, content));
        QByteArray bytes = TestFiles::read(zip);
        const qsizetype at = bytes.indexOf(content);
        // Above zero because the local header comes before the data.
        QVERIFY(at > 0);
        // Changing the fourth byte of the stored data breaks only its CRC, leaving the ZIP
        // structure whole.
        bytes[at + 3] = 'X';
        TestFiles::write(zip, bytes);
        QVERIFY(!extractAnew(zip, dir.filePath(QStringLiteral("out")), true, kRunning));
        QVERIFY(!FileSystem::exists(dir.filePath(QStringLiteral("out"))));
    }

    // A write that runs out of room only earns a warning from the disk writer: the file would
    // hold a fraction of its data.
    void fullFileSystemFails()
    {
        // A 1 MiB tmpfs, too small for the 4 MiB file extracted into it.
        ScratchVolume volume(QStringLiteral("1m"));
        if (!volume.mounted())
            QSKIP("a tmpfs can only be mounted as root");
        QTemporaryDir dir;
        const QString tar = dir.filePath(QStringLiteral("grande.tar.gz"));
        // 4 MiB of one byte compresses well, so the archive itself is small and only the extracted
        // file runs out of room.
        QVERIFY(writeTar(tar, {{"grande.bin", QByteArray(4 << 20, 'g'), {}}}));
        QVERIFY(!extractAnew(tar, volume.path() + QStringLiteral("/grande"), false, kRunning));
        // The partial file and the staging folder are both removed, leaving the volume empty.
        QVERIFY(QDir(volume.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }

    // A cancel (as at quit) fails both jobs and leaves no temporary name and no folder.
    void cancelledJobsLeaveNothing()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Fotos"));
        TestFiles::touch(source + QStringLiteral("/a.jpg"));
        QVERIFY(writeTar(dir.filePath(QStringLiteral("b.tgz")), {{"b.txt", "b", {}}}));
        // Set before either job starts, so both fail however little work they have.
        const std::atomic<bool> cancelled{true};
        QVERIFY(!Archives::writeZip(source, dir.filePath(QStringLiteral("Fotos.zip")), cancelled));
        QVERIFY(!extractAnew(dir.filePath(QStringLiteral("b.tgz")), dir.filePath(QStringLiteral("b")), false, cancelled));
        // Only the inputs remain: no Fotos.zip, no b folder and no temporary names.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({QStringLiteral("Fotos"), QStringLiteral("b.tgz")}));
    }

    // A device node in an archive, and a hard link to one, are left out with a line each; the
    // rest of the archive is extracted. As root a node would otherwise be made for real.
    void deviceNodesAreLeftOut_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("character device") << int(AE_IFCHR);
        QTest::newRow("block device") << int(AE_IFBLK);
    }
    void deviceNodesAreLeftOut()
    {
        QFETCH(int, type);
        QTemporaryDir dir;
        const QString tar = dir.filePath(u"dados.tar"_s);
        // Written by hand, without gzip, so the entries can carry device types, device numbers and
        // hard links, which writeTar does not offer.
        archive* writer = archive_write_new();
        archive_write_set_format_pax_restricted(writer);
        QCOMPARE(archive_write_open_filename(writer, QFile::encodeName(tar).constData()), ARCHIVE_OK);
        const auto add = [writer](const char* path, mode_t entryType, const char* hardlink = nullptr) {
            archive_entry* entry = archive_entry_new();
            archive_entry_copy_pathname(entry, path);
            archive_entry_set_filetype(entry, entryType);
            archive_entry_set_perm(entry, 0666);
            archive_entry_set_rdev(entry, makedev(1, 3));
            if (hardlink)
                archive_entry_copy_hardlink(entry, hardlink);
            // A regular file holds its own path as content, so z.txt reading "dados/z.txt" proves
            // entries after the nodes were extracted; node and hard-link entries carry no data.
            const QByteArray content = entryType == AE_IFREG && !hardlink ? QByteArray(path) : QByteArray();
            archive_entry_set_size(entry, content.size());
            const int written = archive_write_header(writer, entry);
            archive_write_data(writer, content.constData(), size_t(content.size()));
            archive_entry_free(entry);
            return written;
        };
        QCOMPARE(add("dados/a.txt", AE_IFREG), ARCHIVE_OK);
        QCOMPARE(add("dados/node", mode_t(type)), ARCHIVE_OK);
        // A hard link to the node, which must be left out too instead of linking to a file never
        // made.
        QCOMPARE(add("dados/node-too", mode_t(type), "dados/node"), ARCHIVE_OK);
        QCOMPARE(add("dados/z.txt", AE_IFREG), ARCHIVE_OK);
        archive_write_close(writer);
        archive_write_free(writer);

        const QString out = dir.filePath(u"out"_s);
        QList<FileError> skipped;
        // Extraction still succeeds with the left-out entries.
        QVERIFY(extractAnew(tar, out, false, kRunning, &skipped));
        QCOMPARE(entries(out + u"/dados"_s), QStringList({u"a.txt"_s, u"z.txt"_s}));
        QCOMPARE(TestFiles::read(out + u"/dados/z.txt"_s), QByteArray("dados/z.txt"));
        QStringList lines;
        for (const FileError& error : skipped)
            lines << error.path + u" "_s + QString::number(error.code);
        // One line per left-out entry, holding its archive path and EOPNOTSUPP, in archive order.
        QCOMPARE(lines, QStringList({u"dados/node %1"_s.arg(EOPNOTSUPP), u"dados/node-too %1"_s.arg(EOPNOTSUPP)}));
    }

    void takenFolderIsNeitherFilledNorRemoved()
    {
        QTemporaryDir dir;
        QVERIFY(writeTar(dir.filePath(QStringLiteral("a.tgz")), {{"new.txt", "new", {}}}));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("a"))));
        TestFiles::write(dir.filePath(QStringLiteral("a/mine.txt")), "mine");
        // Called directly rather than through extractAnew, since the folder already exists;
        // extraction fails, adds nothing and keeps the file already there.
        QVERIFY(!Archives::extract(dir.filePath(QStringLiteral("a.tgz")), dir.filePath(QStringLiteral("a")), false, kRunning));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("a"))).entryList(QDir::Files), QStringList{QStringLiteral("mine.txt")});
    }
};

PELMORA_SERVICE_TEST_MAIN(ArchivesTest)
#include "tst_archives.moc"
