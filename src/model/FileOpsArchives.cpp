#include "FileOps.h"

#include "Lang.h"
#include "platform/Archives.h"
#include "platform/FileCopier.h"
#include "platform/FileSystem.h"
#include "platform/LongJob.h"
#include "platform/Notifications.h"
#include "platform/Paths.h"
#include "platform/StagingFolder.h"
#include "platform/Text.h"

#include <QDir>
#include <QUuid>

#include <atomic>

namespace FileOps {

namespace {

// Copies the items into a fresh folder `staging`; false when any of them is missing there,
// since an archive without it would be reported as a success.
bool stage(const QStringList& urls, const QString& staging, const std::atomic<bool>& cancelled)
{
    if (!QDir().mkpath(staging))
        return false;
    for (const QString& url : urls) {
        FileCopier copier;
        copier.isCancelled = [&cancelled] { return cancelled.load(std::memory_order_relaxed); };
        // An entry the copy leaves out (a socket, a device) would be missing from the archive;
        // compressing such an item alone fails on it too.
        bool incomplete = false;
        copier.onSkipped = [&incomplete](const QString&, int) { incomplete = true; };
        if (copier.copy(url, Paths::child(staging, Paths::fileName(url))) != 0 || incomplete)
            return false;
    }
    return true;
}

// The extraction folder's name: the archive's name without its extension and then without
// a trailing ".tar", so "dados.tar.gz" and "dados.tgz" both give "dados". The ".tar" test is
// case-sensitive: "backup.TAR.GZ" gives "backup.TAR".
QString extractionName(const QString& archiveName)
{
    const QString name = Text::baseName(archiveName);
    const QString tar = QStringLiteral(".tar");
    // An archive named ".tar.gz" would leave no name at all.
    if (name.endsWith(tar) && name.size() > tar.size())
        return name.chopped(tar.size());
    return name;
}

} // namespace

void zip(const QStringList& urls, const QString& folder, std::function<void(const std::optional<QString>& archive)> done)
{
    const QString name = urls.size() == 1 ? Text::baseName(Paths::fileName(urls.first())) + QStringLiteral(".zip")
                                          : Lang::text(QStringLiteral("Arquivos")) + QStringLiteral(".zip");
    LongJob::create()->start(
        [urls, name, folder](const LongJob& job) -> std::optional<QString> {
            const std::atomic<bool>& cancelled = job.cancelFlag();
            const QString archive = uniqueURL(name, folder);
            if (urls.size() == 1)
                return Archives::writeZip(urls.first(), archive, cancelled) ? std::optional<QString>(archive) : std::nullopt;
            // Several items go in through one top folder named like the archive.
            const QString stagingRoot = Paths::child(QDir::tempPath(), QUuid::createUuid().toString(QUuid::WithoutBraces));
            const QString staging = Paths::child(stagingRoot, Text::baseName(Paths::fileName(archive)));
            const bool ok = stage(urls, staging, cancelled) && Archives::writeZip(staging, archive, cancelled);
            // The staging copies keep their folders' modes; read-only ones must go too.
            FileSystem::tidyCreatedTree(stagingRoot);
            return ok ? std::optional<QString>(archive) : std::nullopt;
        },
        [done = std::move(done)](const std::optional<std::optional<QString>>& archive) {
            Notifications::shared().postFilesChanged();
            if (done)
                done(archive.value_or(std::nullopt));
        });
}

std::optional<Extraction> extractBeside(const QString& archive, const std::atomic<bool>& cancelled)
{
    // Extracted out of sight, on the archive's own volume, and given its name only when
    // complete: a kill or a crash meanwhile leaves a hidden folder, never one that looks finished,
    // and the next extraction here takes that folder away.
    const QString parent = Paths::parent(archive);
    const QString prefix = QStringLiteral(".orvane-extract-");
    StagingFolder::removeAbandoned(parent, prefix, &cancelled);
    // Locked until the content has its place, so that no other extraction takes it for dead.
    const StagingFolder staging(parent, prefix);
    if (staging.error())
        return std::nullopt;
    const bool zip = Text::extension(Paths::fileName(archive)).toLower() == QLatin1String("zip");
    Extraction extraction;
    if (!Archives::extract(archive, staging.path(), zip, cancelled, &extraction.skipped))
        return std::nullopt;
    extraction.placed = SingleFolderLift::apply(staging.path(), extractionName(Paths::fileName(archive)));
    return extraction;
}

} // namespace FileOps
