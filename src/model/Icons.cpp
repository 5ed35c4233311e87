#include "Icons.h"

#include "platform/OffMainThread.h"
#include "platform/PathProbe.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <QBuffer>
#include <QCache>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QStandardPaths>
#include <QUuid>
#include <QVariantMap>

namespace Icons {

namespace {

const QString kMapKey = QStringLiteral("Tarrow.customIcons");
// The stored picture's edge: large enough for the biggest tiles and previews.
constexpr int kIconEdge = 512;
// Folders of 100,000 entries would otherwise keep an icon per entry for the whole run.
constexpr int kCachedIcons = 4096;

QCache<QString, QIcon>& cache()
{
    static QCache<QString, QIcon> icons(kCachedIcons);
    return icons;
}

QVariantMap customMap()
{
    return Settings::value(kMapKey).toMap();
}

void storeMap(const QVariantMap& map)
{
    Settings::setValue(kMapKey, map);
}

// A stored value names a file inside the icon folder and nothing else; anything else (an
// edited or damaged settings file) is ignored, so it can never make us read or delete a
// file elsewhere.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

QString storedFile(const QVariantMap& map, const QString& key)
{
    const QString name = map.value(key).toString();
    return isPlainFileName(name) ? Paths::child(folder(), name) : QString();
}

// The same item reached through a linked folder gets the same key; the item itself is not
// resolved, so a link keeps an icon of its own. The parent is resolved off the main thread;
// none when its volume does not answer.
std::optional<QString> mapKey(const QString& path)
{
    const QString parent = Paths::parent(path);
    const std::optional<QString> resolved =
        PathProbe::answer<QString>(parent, [parent] { return QFileInfo(parent).canonicalFilePath(); });
    if (!resolved)
        return std::nullopt;
    return Paths::child(resolved->isEmpty() ? parent : *resolved, Paths::fileName(path));
}

// The key of a change the user makes: one whose parent cannot be resolved now is kept under
// the path as it is.
QString changeKey(const QString& path)
{
    return mapKey(path).value_or(path);
}

std::optional<QIcon> customIcon(const QString& key)
{
    const QString file = storedFile(customMap(), key);
    if (file.isEmpty() || !QImageReader(file).canRead())
        return std::nullopt;
    return QIcon(file);
}

QIcon themeIcon(const QString& path, PathProbe::Kind kind)
{
    useInstalledTheme();
    if (kind == PathProbe::Kind::folder)
        return QIcon::fromTheme(QStringLiteral("folder"));
    static const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(),
                                                              QIcon::fromTheme(QStringLiteral("text-x-generic"))));
}

void evict(const QString& path)
{
    cache().remove(path);
}

QIcon cacheIcon(const QString& path, const QIcon& icon)
{
    cache().insert(path, new QIcon(icon));
    return icon;
}

std::optional<QByteArray> pngOf(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QImage canvas(kIconEdge, kIconEdge, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(canvas.rect(), image, image.rect());
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!canvas.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

// An icon found while the item's volume does not answer is shown but not kept, so that the
// right one comes at a later ask.
QIcon found(const QString& path, const std::optional<PathProbe::Kind>& kind)
{
    const std::optional<QString> key = mapKey(path);
    if (key) {
        if (const std::optional<QIcon> custom = customIcon(*key))
            return cacheIcon(path, *custom);
    }
    const QIcon theme = themeIcon(path, kind.value_or(PathProbe::Kind::other));
    return key && kind ? cacheIcon(path, theme) : theme;
}

} // namespace

QIcon icon(const QString& path)
{
    if (const QIcon* cached = cache().object(path))
        return *cached;
    return found(path, PathProbe::kind(path));
}

QIcon icon(const QString& path, bool isFolder)
{
    if (const QIcon* cached = cache().object(path))
        return *cached;
    return found(path, isFolder ? PathProbe::Kind::folder : PathProbe::Kind::other);
}

QIcon folderIcon(const QString& path)
{
    return icon(path, true);
}

bool keep(const QImage& image, const QString& path)
{
    const std::optional<QByteArray> png = pngOf(image);
    if (!png || !QDir().mkpath(folder()))
        return false;
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    QFile file(Paths::child(folder(), name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(*png) != png->size() || !file.flush()) {
        file.remove();
        return false;
    }
    file.close();
    const QString key = changeKey(path);
    QVariantMap map = customMap();
    const QString previous = storedFile(map, key);
    map.insert(key, name);
    storeMap(map);
    if (!previous.isEmpty())
        QFile::remove(previous);
    evict(path);
    return true;
}

void discard(const QString& path)
{
    const QString key = changeKey(path);
    QVariantMap map = customMap();
    const QString stored = storedFile(map, key);
    if (!stored.isEmpty())
        QFile::remove(stored);
    map.remove(key);
    storeMap(map);
    evict(path);
}

void moved(const QString& from, const QString& to)
{
    movedKeys({{changeKey(from), changeKey(to)}});
}

QString keyOf(const QString& path)
{
    OffMainThread::check("Icons::keyOf");
    const QString parent = Paths::parent(path);
    const QString resolved = QFileInfo(parent).canonicalFilePath();
    return Paths::child(resolved.isEmpty() ? parent : resolved, Paths::fileName(path));
}

void movedKeys(const QList<std::pair<QString, QString>>& moves)
{
    QVariantMap map = customMap();
    bool changed = false;
    for (const auto& [oldKey, newKey] : moves) {
        QVariantMap updated;
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
            if (Paths::isSameOrInside(entry.key(), oldKey)) {
                updated.insert(newKey + entry.key().mid(oldKey.size()), entry.value());
                changed = true;
            } else if (!updated.contains(entry.key())) {
                updated.insert(entry.key(), entry.value());
            }
        }
        map = updated;
    }
    if (!changed)
        return;
    storeMap(map);
    cache().clear();
}

void useInstalledTheme()
{
    static const bool themed = [] {
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(themed);
}

QString folder()
{
    return Paths::child(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), QStringLiteral("Icons"));
}

} // namespace Icons
