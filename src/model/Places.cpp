#include "Places.h"

#include "platform/Notifications.h"
#include "platform/PathProbe.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UserFolders.h"
#include "platform/Volumes.h"

#include <QDir>
#include <QVariant>

#include <algorithm>

namespace Places {

namespace {
const QString kQuickAccessKey = QStringLiteral("Tarrow.quickAccess");
const QString kOlderPinsKey = QStringLiteral("Tarrow.pins");
const QString kApplicationsCryptex = QStringLiteral("/System/Volumes/Preboot/Cryptexes/App/System/Applications");

// What the user sees at `path`: a link counts as what it points to. Read off the main thread;
// none when the path's volume does not answer (a share or a disk that stopped responding),
// and then the path keeps the place it was given: a pinned folder keeps its row, a dropped
// folder is pinned, and what it really is shows once the volume answers again.
std::optional<PathProbe::Kind> kindOf(const QString& path)
{
    if (path.isEmpty())
        return PathProbe::Kind::missing;
    return PathProbe::kind(path);
}

bool exists(const QString& path)
{
    return kindOf(path) != PathProbe::Kind::missing;
}

bool isFolder(const QString& path)
{
    return kindOf(path).value_or(PathProbe::Kind::folder) == PathProbe::Kind::folder;
}

// A stored list of paths. QSettings writes an empty list as an invalid value and reads a
// one-element list back as a single text, so both count as lists; anything else (a number,
// a map) holds no list. Relative entries never name a folder: they are dropped.
std::optional<QStringList> storedPaths(const QString& key)
{
    if (!Settings::contains(key))
        return std::nullopt;
    const QVariant stored = Settings::value(key);
    QStringList texts;
    if (!stored.isValid()) {
        texts = {};
    } else if (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::QStringList) {
        texts = stored.toStringList();
    } else if (stored.typeId() == QMetaType::QVariantList) {
        const QVariantList entries = stored.toList();
        for (const QVariant& entry : entries) {
            if (entry.typeId() != QMetaType::QString)
                return std::nullopt;
            texts.append(entry.toString());
        }
    } else {
        return std::nullopt;
    }
    QStringList paths;
    for (const QString& text : std::as_const(texts)) {
        const QString path = Paths::canonical(text);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void save(const QStringList& paths)
{
    QStringList unique;
    for (const QString& path : paths) {
        if (!unique.contains(path))
            unique.append(path);
    }
    Settings::setValue(kQuickAccessKey, unique);
    Notifications::shared().postPinsChanged();
}

QString lastPathComponent(const QString& path)
{
    const QString name = Paths::fileName(path);
    return name.isEmpty() ? QStringLiteral("/") : name;
}
} // namespace

const QString& home()
{
    static const QString path = Paths::canonical(QDir::homePath());
    return path;
}

std::optional<QString> oneDrive()
{
    const QDir storage(Paths::child(home(), QStringLiteral("Library/CloudStorage")));
    const QStringList entries = PathProbe::answer<QStringList>(storage.path(), [storage] {
                                    return storage.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                 | QDir::NoDotAndDotDot,
                                                             QDir::Unsorted);
                                }).value_or(QStringList());
    for (const QString& entry : entries) {
        if (entry.startsWith(QLatin1String("OneDrive")))
            return Paths::child(storage.path(), entry);
    }
    return std::nullopt;
}

std::optional<QString> iCloud()
{
    const QString path = Paths::child(home(), QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs"));
    if (kindOf(path).value_or(PathProbe::Kind::missing) == PathProbe::Kind::missing)
        return std::nullopt;
    return path;
}

QString displayName(const QString& path)
{
    if (path == QLatin1String("/"))
        return volumeName(path);
    if (path == oneDrive())
        return QStringLiteral("OneDrive");
    if (path == iCloud())
        return QStringLiteral("iCloud Drive");
    return lastPathComponent(path);
}

QString friendly(const QString& path)
{
    if (!path.startsWith(kApplicationsCryptex))
        return path;
    return QStringLiteral("/Applications") + path.mid(kApplicationsCryptex.size());
}

QString volumeName(const QString& path)
{
    const QString label = Volumes::label(path);
    return label.isEmpty() ? lastPathComponent(path) : label;
}

QStringList standard()
{
    using UserFolders::Kind;
    QStringList folders;
    for (Kind kind : {Kind::desktop, Kind::downloads, Kind::documents, Kind::pictures, Kind::music, Kind::movies}) {
        const std::optional<QString> folder = UserFolders::path(kind);
        if (folder && exists(*folder))
            folders.append(*folder);
    }
    return folders;
}

QStringList quickAccess()
{
    std::optional<QStringList> paths = storedPaths(kQuickAccessKey);
    if (!paths)
        paths = standard() + storedPaths(kOlderPinsKey).value_or(QStringList());
    QStringList existing;
    for (const QString& path : std::as_const(*paths)) {
        if (exists(path))
            existing.append(path);
    }
    return existing;
}

void togglePin(const QString& path)
{
    QStringList list = quickAccess();
    if (!list.removeOne(path))
        list.append(path);
    save(list);
}

void pin(const QStringList& paths, std::optional<int> index)
{
    QStringList list = quickAccess();
    list.removeIf([&paths](const QString& entry) { return paths.contains(entry); });
    QStringList folders;
    for (const QString& path : paths) {
        if (isFolder(path))
            folders.append(path);
    }
    if (folders.isEmpty())
        return;
    qsizetype position = list.size();
    if (index && *index < 1)
        position = 0;
    else if (index && *index < list.size())
        position = *index;
    for (const QString& folder : std::as_const(folders))
        list.insert(position++, folder);
    save(list);
}

void moveQuick(const QString& path, const QString& before)
{
    QStringList list = quickAccess();
    if (!list.contains(path) || path == before)
        return;
    list.removeAll(path);
    const qsizetype target = list.indexOf(before);
    if (target < 0)
        list.append(path);
    else
        list.insert(target, path);
    save(list);
}

void moveQuick(const QSet<int>& fromOffsets, int toOffset)
{
    const QStringList list = quickAccess();
    // Offsets come from a view that may be a step behind the stored list: those that no
    // longer name an entry are ignored rather than trusted.
    const int destination = std::clamp(toOffset, 0, int(list.size()));
    QStringList moved;
    QStringList kept;
    int movedBeforeDestination = 0;
    for (int offset = 0; offset < list.size(); ++offset) {
        if (fromOffsets.contains(offset)) {
            moved.append(list.at(offset));
            if (offset < destination)
                ++movedBeforeDestination;
        } else {
            kept.append(list.at(offset));
        }
    }
    QStringList result = kept.mid(0, destination - movedBeforeDestination);
    result += moved;
    result += kept.mid(destination - movedBeforeDestination);
    save(result);
}

} // namespace Places
