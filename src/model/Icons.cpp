#include "Icons.h"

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
// resolved, so a link keeps an icon of its own.
QString mapKey(const QString& path)
{
    const QString parent = Paths::parent(path);
    const QString resolved = QFileInfo(parent).canonicalFilePath();
    return Paths::child(resolved.isEmpty() ? parent : resolved, Paths::fileName(path));
}

std::optional<QIcon> customIcon(const QString& path)
{
    const QString file = storedFile(customMap(), mapKey(path));
    if (file.isEmpty() || !QImageReader(file).canRead())
        return std::nullopt;
    return QIcon(file);
}

QIcon themeIcon(const QString& path)
{
    useInstalledTheme();
    if (QFileInfo(path).isDir())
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

} // namespace

QIcon icon(const QString& path)
{
    if (const QIcon* cached = cache().object(path))
        return *cached;
    const QIcon found = customIcon(path).value_or(themeIcon(path));
    cache().insert(path, new QIcon(found));
    return found;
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
    const QString key = mapKey(path);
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
    const QString key = mapKey(path);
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
    const QString oldKey = mapKey(from);
    const QString newKey = mapKey(to);
    const QVariantMap map = customMap();
    QVariantMap updated;
    bool changed = false;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        if (Paths::isSameOrInside(entry.key(), oldKey)) {
            updated.insert(newKey + entry.key().mid(oldKey.size()), entry.value());
            changed = true;
        } else if (!updated.contains(entry.key())) {
            updated.insert(entry.key(), entry.value());
        }
    }
    if (!changed)
        return;
    storeMap(updated);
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
