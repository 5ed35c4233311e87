#include "TestEnvironment.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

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
        const QString applications = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications";
        writeCopyingEntry(applications + "/pelmora-test-copier.desktop", dir.filePath("by-id"));
        Workspace::open(file, QStringLiteral("pelmora-test-copier.desktop"));
        QTRY_VERIFY(QFile::exists(dir.filePath("by-id")));

        const QString byPath = dir.filePath("copiador.desktop");
        writeCopyingEntry(byPath, dir.filePath("by-path"));
        Workspace::open(file, byPath);
        QTRY_VERIFY(QFile::exists(dir.filePath("by-path")));

        QFile copy(dir.filePath("by-id"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("conteúdo"));
        QVERIFY(!QFile::exists(dir.filePath("pwned")));
    }

    void anUnknownApplicationDoesNothing()
    {
        Workspace::open(QStringLiteral("/tmp/x.txt"), QStringLiteral("no-such-application.desktop"));
        Workspace::open(QStringLiteral("/tmp/x.txt"), QStringLiteral("/no/such/entry.desktop"));
    }
};

PELMORA_TEST_MAIN(WorkspaceTest)
#include "tst_workspace.moc"
