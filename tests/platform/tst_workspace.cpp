#include "TestEnvironment.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// A desktop entry whose program copies the file it is given to `copy`.
void writeCopyingEntry(const QString& path, const QString& copy)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile entry(path);
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Copiador\nMimeType=text/plain;\nExec=/bin/cp %f "
                + QFile::encodeName(copy) + "\n");
}

// The copying entry as an installed application for plain text, with the type index that
// the desktop's package tools keep beside installed entries and GIO reads.
void installCopyingEntry(const QString& copy)
{
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
    writeCopyingEntry(applications + QStringLiteral("/pelmora-test-copier.desktop"), copy);
    QFile index(applications + QStringLiteral("/mimeinfo.cache"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[MIME Cache]\ntext/plain=pelmora-test-copier.desktop;\n");
}

// A name a shell would act on: the launch must hand it over as one argument.
const QString kTrickyName = QStringLiteral("a $(touch pwned) b;c.txt");
} // namespace

class WorkspaceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openWithRunsTheChosenApplicationWithoutAShell()
    {
        QTemporaryDir dir;
        // A shell would create "pwned" in the working folder of the launched program.
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString file = dir.filePath(kTrickyName);
        QFile data(file);
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write("conteúdo");
        data.close();

        // Installed before GIO first reads the applications folders, as real entries are.
        installCopyingEntry(dir.filePath(u"by-id"_s));
        Workspace::open(file, QStringLiteral("pelmora-test-copier.desktop"));
        QTRY_VERIFY(QFile::exists(dir.filePath(u"by-id"_s)));

        const QString byPath = dir.filePath(u"copiador.desktop"_s);
        writeCopyingEntry(byPath, dir.filePath(u"by-path"_s));
        Workspace::open(file, byPath);
        QTRY_VERIFY(QFile::exists(dir.filePath(u"by-path"_s)));

        QFile copy(dir.filePath(u"by-id"_s));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("conteúdo"));
        QVERIFY(!QFile::exists(dir.filePath(u"pwned"_s)));
    }

    // The applications offered for a file come from its name's type, by their desktop-file ids,
    // so that open() can launch the one chosen.
    void applicationsForAFileByItsType()
    {
        QTemporaryDir dir;
        installCopyingEntry(dir.filePath(QStringLiteral("by-id")));

        const Workspace::Application copier{QStringLiteral("pelmora-test-copier.desktop"), QStringLiteral("Copiador"), QIcon()};
        // The file need not exist: nothing is read from it.
        QTRY_VERIFY(Workspace::applicationsFor(dir.filePath(kTrickyName)).contains(copier));
        QVERIFY(!Workspace::applicationsFor(dir.filePath(QStringLiteral("picture.png"))).contains(copier));
    }

    // An application that is not there launches nothing in its place, not even the file's
    // default application, and leaves the file as it was.
    void anUnknownApplicationDoesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"notas.txt"_s);
        QFile data(file);
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write("texto");
        data.close();
        const QString byDefault = dir.filePath(u"opened-by-default"_s);
        installCopyingEntry(byDefault);
        // Where a fallback to the default application would show.
        const auto fallback = Workspace::defaultApplication(u"text/plain"_s);
        QVERIFY(fallback);
        QCOMPARE(fallback->id, u"pelmora-test-copier.desktop"_s);

        Workspace::open(file, QStringLiteral("no-such-application.desktop"));
        Workspace::open(file, QStringLiteral("/no/such/entry.desktop"));
        // A launch that does happen, after them, shows that launches had their time.
        const QString sentinel = dir.filePath(u"sentinel"_s);
        const QString known = dir.filePath(u"known.desktop"_s);
        writeCopyingEntry(known, sentinel);
        Workspace::open(file, known);
        QTRY_VERIFY(QFile::exists(sentinel));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(byDefault));
        QVERIFY(data.open(QIODevice::ReadOnly));
        QCOMPARE(data.readAll(), QByteArray("texto"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 3);
    }
};

PELMORA_TEST_MAIN(WorkspaceTest)
#include "tst_workspace.moc"
