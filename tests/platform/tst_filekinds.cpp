#include "TestEnvironment.h"
#include "platform/FileKinds.h"

#include <QGuiApplication>

class FileKindsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Remembered descriptions must never differ from what the database says of the same name:
    // names sharing an extension with an earlier one, but matched by a pattern of their own.
    void rememberedKindsEqualTheDatabase()
    {
        const QStringList names{
            "notas.txt", "CMakeLists.txt", "outras notas.txt", "README.txt", "README", "Makefile",
            "Makefile.am", "libx.so.1", "x.so", "a.c", "a.C", "b.c", "arquivo.tar.gz", "outro.tar.gz", "c.gz",
            "copia.txt~", "sem extensão", "core", ".bashrc", "Relatório 1.pdf", "Relatório 2.PDF", "manual.1",
        };
        QMimeDatabase database;
        FileKinds kinds;
        for (const QString& name : names)
            QCOMPARE(kinds.of(name), database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment());
        QVERIFY(kinds.of("notas.txt") != kinds.of("CMakeLists.txt"));
    }
};

PELMORA_TEST_MAIN(FileKindsTest)
#include "tst_filekinds.moc"
