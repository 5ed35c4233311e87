#include "TestEnvironment.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "platform/Notifications.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {
void makeFile(const QString& path, const QByteArray& content = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QStringList namesOf(const QList<FileItem>& items)
{
    QStringList names;
    for (const FileItem& item : items)
        names.append(item.name);
    names.sort();
    return names;
}

const FileItem* itemWithId(const TarrowState& state, const QString& id)
{
    for (const FileItem& item : state.items()) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}
} // namespace

class ListingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("pt-BR")});
    }

    void init()
    {
        Settings::remove(QStringLiteral("Tarrow.showHidden"));
    }

    void hiddenEntriesFollowShowHidden()
    {
        QTemporaryDir dir;
        makeFile(dir.filePath(QStringLiteral(".DS_Store")));
        makeFile(dir.filePath(QStringLiteral("notas.txt")), "abc");
        makeFile(dir.filePath(QStringLiteral("segredo.txt")));
        makeFile(dir.filePath(QStringLiteral(".hidden")), "segredo.txt\n");

        TarrowState state(Place::folder(dir.path()));
        QTRY_VERIFY(!state.loading());
        QCOMPARE(namesOf(state.items()), QStringList{QStringLiteral("notas.txt")});
        const FileItem& notes = state.items().first();
        QCOMPARE(notes.id, dir.filePath(QStringLiteral("notas.txt")));
        QCOMPARE(notes.size, 3);
        QVERIFY(!notes.isFolder);
        QVERIFY(notes.modified > FileItem::distantPast());

        state.setShowHidden(true);
        QVERIFY(state.loading());
        QTRY_VERIFY(!state.loading());
        QCOMPARE(namesOf(state.items()),
                 (QStringList{QStringLiteral(".DS_Store"), QStringLiteral(".hidden"), QStringLiteral("notas.txt"),
                              QStringLiteral("segredo.txt")}));
    }

    void linksAreListedUnderTheirOwnPath()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        QVERIFY(QDir(elsewhere.path()).mkdir(QStringLiteral("Documentos")));
        QVERIFY(QDir(elsewhere.path()).mkdir(QStringLiteral("Programa.app")));
        makeFile(dir.filePath(QStringLiteral("alvo.txt")), "12345");
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("Documentos")), dir.filePath(QStringLiteral("Docs"))));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("Programa.app")), dir.filePath(QStringLiteral(".Atalho.app"))));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("nada")), dir.filePath(QStringLiteral("quebrado"))));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("nada")), dir.filePath(QStringLiteral(".oculto"))));

        TarrowState state(Place::folder(dir.path()));
        QTRY_VERIFY(!state.loading());
        QCOMPARE(state.items().size(), 4);

        const FileItem* docs = itemWithId(state, dir.filePath(QStringLiteral("Docs")));
        QVERIFY(docs);
        QCOMPARE(docs->name, QStringLiteral("Documentos"));
        QVERIFY(docs->isFolder);
        QCOMPARE(docs->size, -1);
        QCOMPARE(docs->kind, QStringLiteral("Pasta de arquivos"));

        // A hidden link named like an application bundle stays in the listing.
        const FileItem* bundle = itemWithId(state, dir.filePath(QStringLiteral(".Atalho.app")));
        QVERIFY(bundle);
        QCOMPARE(bundle->name, QStringLiteral("Programa.app"));

        // A broken link keeps what the link itself says.
        const FileItem* broken = itemWithId(state, dir.filePath(QStringLiteral("quebrado")));
        QVERIFY(broken);
        QCOMPARE(broken->name, QStringLiteral("quebrado"));
        QVERIFY(!broken->isFolder);
        QCOMPARE(broken->size, qint64(elsewhere.filePath(QStringLiteral("nada")).toUtf8().size()));
        QVERIFY(broken->modified > FileItem::distantPast());
    }

    void namesThatAreNotUtf8AreListed()
    {
        QTemporaryDir dir;
        const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xe9.txt";
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        TarrowState state(Place::folder(dir.path()));
        QTRY_VERIFY(!state.loading());
        QCOMPARE(state.items().size(), 1);
    }

    void missingFolderGivesAMessage()
    {
        QTemporaryDir dir;
        makeFile(dir.filePath(QStringLiteral("a.txt")));
        TarrowState state(Place::folder(dir.path()));
        QTRY_COMPARE(state.items().size(), 1);
        state.go(Place::folder(dir.filePath(QStringLiteral("nao-existe"))));
        QTRY_VERIFY(!state.loading());
        QVERIFY(state.items().isEmpty());
        QCOMPARE(state.message().value_or(QString()),
                 QStringLiteral("Não foi possível abrir esta pasta. No such file or directory"));
    }
};

PELMORA_TEST_MAIN(ListingTest)
#include "tst_listing.moc"
