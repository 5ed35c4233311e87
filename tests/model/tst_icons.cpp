/*
 * Tests custom icons. Icons::keep stores a picture as a PNG in Icons::folder() and records that
 * file's name in a settings map keyed by the item's path. Icons::moved re-keys entries,
 * Icons::discard drops them, and Places::changeIcon and restoreIcon drive the same store through
 * the chooser hook while posting filesChanged. Each test starts from init, which clears the map,
 * the folder and the hook, so files and keys left by one test are never counted by the next.
 */
#include "TestEnvironment.h"
#include "UndoStep.h"
#include "model/Hooks.h"
#include "model/Icons.h"
#include "model/Places.h"
#include "model/TarrowUndo.h"
#include "model/UndoAction.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Settings key of the path-to-file-name map, which the tests read and also overwrite directly.
const QString kMapKey = QStringLiteral("Tarrow.customIcons");

QImage picture(Qt::GlobalColor colour)
{
    // The picture is 40 by 20, so finding a 512 by 512 PNG later shows that keep rescaled it.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QStringList storedPngs()
{
    // Yields bare file names, the same form the map stores as values.
    return QDir(Icons::folder()).entryList({QStringLiteral("*.png")}, QDir::Files);
}

QVariantMap iconMap()
{
    return Settings::value(kMapKey).toMap();
}

} // namespace

class IconsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Settings::remove(kMapKey);
        QDir(Icons::folder()).removeRecursively();
        // Earlier hooks capture a finished test's locals by reference, so they must not outlive
        // it.
        Hooks::chooseIconImage = nullptr;
    }

    void aSecondIconReplacesTheFirstPng()
    {
        QTemporaryDir folder;
        const QString item = folder.path() + QStringLiteral("/item.txt");
        QVERIFY(Icons::keep(picture(Qt::red), item));
        QVERIFY(Icons::keep(picture(Qt::blue), item));
        const QStringList pngs = storedPngs();
        // One PNG after two keeps shows the first file was deleted rather than left beside the
        // second.
        QCOMPARE(pngs.size(), 1);
        QCOMPARE(iconMap().value(item).toString(), pngs.first());
        const QImage stored(Icons::folder() + QLatin1Char('/') + pngs.first());
        QCOMPARE(stored.size(), QSize(512, 512));
        QCOMPARE(stored.pixelColor(256, 256), QColor(Qt::blue));
        QVERIFY(!Icons::icon(item).isNull());
    }

    void theKeyResolvesTheParentFolderOnly()
    {
        QTemporaryDir folder;
        QVERIFY(QDir().mkdir(folder.path() + QStringLiteral("/real")));
        const QString linked = folder.path() + QStringLiteral("/linked");
        // The relative target "real" resolves against the link's own folder. Paths::encoded
        // supplies the bytes the system call takes.
        QVERIFY(symlink("real", Paths::encoded(linked).constData()) == 0);
        QVERIFY(Icons::keep(picture(Qt::green), linked + QStringLiteral("/item")));
        const QString canonicalFolder = QDir(folder.path()).canonicalPath();
        QCOMPARE(iconMap().keys(), QStringList{canonicalFolder + QStringLiteral("/real/item")});
    }

    void renamingAFolderReKeysItsChildren()
    {
        QTemporaryDir folder;
        const QString base = QDir(folder.path()).canonicalPath();
        QVERIFY(Icons::keep(picture(Qt::red), base + QStringLiteral("/Fotos")));
        QVERIFY(Icons::keep(picture(Qt::red), base + QStringLiteral("/Fotos/deep/a.png")));
        // "Fotos 2" starts with the string "Fotos", so keeping its key shows that moved matches
        // whole path components only.
        QVERIFY(Icons::keep(picture(Qt::red), base + QStringLiteral("/Fotos 2/b.png")));
        const QVariantMap before = iconMap();

        Icons::moved(base + QStringLiteral("/Fotos"), base + QStringLiteral("/Imagens"));
        const QVariantMap after = iconMap();
        QCOMPARE(after.value(base + QStringLiteral("/Imagens")), before.value(base + QStringLiteral("/Fotos")));
        QCOMPARE(after.value(base + QStringLiteral("/Imagens/deep/a.png")), before.value(base + QStringLiteral("/Fotos/deep/a.png")));
        QCOMPARE(after.value(base + QStringLiteral("/Fotos 2/b.png")), before.value(base + QStringLiteral("/Fotos 2/b.png")));
        // Three entries means no old key survived next to its renamed copy.
        QCOMPARE(after.size(), 3);
        const QImage shown = Icons::icon(base + QStringLiteral("/Imagens/deep/a.png")).pixmap(32).toImage();
        // Drawn at 32 pixels the icon is still red, so the new key still names the stored PNG.
        QCOMPARE(shown.pixelColor(16, 16), QColor(Qt::red));
    }

    void undoingARenameCarriesTheIconBack()
    {
        QTemporaryDir folder;
        const QString base = QDir(folder.path()).canonicalPath();
        const QString from = base + QStringLiteral("/before");
        const QString to = base + QStringLiteral("/after");
        // Only the destination exists, as after a rename, so undoing the recorded step must carry
        // the key back to from.
        QVERIFY(QDir().mkdir(to));
        QVERIFY(Icons::keep(picture(Qt::red), to));
        TarrowUndo::record(UndoAction::rename(from, to));
        QCOMPARE(undoStep(), std::nullopt);
        QCOMPARE(iconMap().keys(), QStringList{from});
    }

    void valuesThatAreNotPlainFileNamesAreNeverDeleted()
    {
        QTemporaryDir folder;
        // Seen from inside the icon folder, "../x" names this file, which sits beside the folder.
        const QString outside = Paths::parent(Icons::folder()) + QStringLiteral("/x");
        // Run alone, nothing has made the program's folder yet.
        QVERIFY(QDir().mkpath(Paths::parent(outside)));
        QFile victim(outside);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.close();
        const QString item = folder.path() + QStringLiteral("/item");
        const QString key = QDir(folder.path()).canonicalPath() + QStringLiteral("/item");
        // Planting this value makes replacing the old entry inside keep the first chance to delete
        // it.
        Settings::setValue(kMapKey, QVariantMap{{key, QStringLiteral("../x")}});

        QVERIFY(Icons::keep(picture(Qt::red), item));
        QVERIFY(QFile::exists(outside));
        // Planted again because keep swapped it for its own PNG name.
        Settings::setValue(kMapKey, QVariantMap{{key, QStringLiteral("../x")}});
        Icons::discard(item);
        QVERIFY(QFile::exists(outside));
        // The entry goes even though the file it named stays.
        QVERIFY(iconMap().isEmpty());
    }

    void changeIconUsesTheChosenPicture()
    {
        QTemporaryDir folder;
        const QString item = folder.path() + QStringLiteral("/item");
        const QString chosen = folder.path() + QStringLiteral("/picture.png");
        QVERIFY(picture(Qt::yellow).save(chosen));
        QString askedTitle;
        Hooks::chooseIconImage = [&](const QString& title) -> std::optional<QString> {
            askedTitle = title;
            return chosen;
        };
        QSignalSpy posted(&Notifications::shared(), &Notifications::filesChanged);
        // The chosen picture is stored, and exactly one change is posted.
        QCOMPARE(Places::changeIcon(item), std::nullopt);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(storedPngs().size(), 1);
        QVERIFY(!askedTitle.isEmpty());

        Hooks::chooseIconImage = [&](const QString&) -> std::optional<QString> { return std::nullopt; };
        QCOMPARE(Places::changeIcon(item), std::nullopt);
        // A cancelled choice and a path that is not a readable picture both leave the count at
        // one.
        Hooks::chooseIconImage = [&](const QString&) -> std::optional<QString> { return item; };
        QCOMPARE(Places::changeIcon(item), std::nullopt);
        QCOMPARE(posted.size(), 1);

        Places::restoreIcon(item);
        Places::restoreIcon(item);
        // Both restores post, even the second, which has nothing left to remove.
        QCOMPARE(posted.size(), 3);
        QVERIFY(storedPngs().isEmpty());
        // The map's key stays in settings after its last entry is gone.
        QVERIFY(Settings::contains(kMapKey));
    }
};

PELMORA_TEST_MAIN(IconsTest)
#include "tst_icons.moc"
