#include "TestEnvironment.h"
#include "platform/FileKinds.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

class FileKindsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Remembered descriptions must never differ from what the database says of the same name:
    // names sharing an extension with an earlier one, but matched by a pattern of their own.
    void rememberedKindsEqualTheDatabase()
    {
        const QStringList names{
            u"notas.txt"_s, u"CMakeLists.txt"_s, u"outras notas.txt"_s, u"README.txt"_s, u"README"_s, u"Makefile"_s,
            u"Makefile.am"_s, u"libx.so.1"_s, u"x.so"_s, u"a.c"_s, u"a.C"_s, u"b.c"_s, u"arquivo.tar.gz"_s, u"outro.tar.gz"_s, u"c.gz"_s,
            u"copia.txt~"_s, u"sem extensão"_s, u"core"_s, u".bashrc"_s, u"Relatório 1.pdf"_s, u"Relatório 2.PDF"_s, u"manual.1"_s,
        };
        QMimeDatabase database;
        FileKinds kinds;
        for (const QString& name : names)
            QCOMPARE(kinds.of(name), database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment());
        QVERIFY(kinds.of(u"notas.txt"_s) != kinds.of(u"CMakeLists.txt"_s));
    }
};

PELMORA_TEST_MAIN(FileKindsTest)
#include "tst_filekinds.moc"
