#include "SingleFolderLift.h"

#include "FileOpsNames.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"

#include <cerrno>
#include <variant>

namespace SingleFolderLift {

namespace {

// How often a free name is chosen again when it is taken between the choice and the move.
constexpr int kNameAttempts = 16;

// The one name of `folder` that counts as content and is a real folder; none otherwise.
// Listed by bytes: a name that is not UTF-8 counts like any other.
std::optional<QString> singleTopFolder(const QString& folder)
{
    FolderListing listing(folder);
    std::optional<QString> single;
    FolderListing::Entry entry;
    while (listing.next(entry)) {
        if (entry.name == QLatin1String("__MACOSX") || entry.name.startsWith(QLatin1Char('.')))
            continue;
        if (single)
            return std::nullopt;
        single = entry.name;
    }
    if (!single || listing.error())
        return std::nullopt;
    const std::optional<FolderListing::Values> values = listing.values(*single);
    if (!values || !values->isDirectory)
        return std::nullopt;
    return single;
}

// Moves `from` to a free form of `name` in `parent`; the path it went to, or the errno value.
std::variant<QString, int> moveToFreeName(const QString& from, const QString& name, const QString& parent)
{
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
        const QString dest = FileOps::uniqueURL(name, parent);
        error = FileSystem::moveNoReplace(from, dest);
        if (error == 0)
            return dest;
    }
    return error;
}

} // namespace

Result apply(const QString& staging, const QString& name)
{
    const QString parent = Paths::parent(staging);
    if (const std::optional<QString> top = singleTopFolder(staging)) {
        const std::variant<QString, int> lifted = moveToFreeName(Paths::child(staging, *top), name, parent);
        if (const QString* dest = std::get_if<QString>(&lifted)) {
            // Only what the lift leaves out is still here: resource forks and dot-files.
            FileSystem::tidyCreatedTree(staging);
            return {*dest, std::nullopt};
        }
        // The folder would not move on its own (one without write permission cannot change its
        // parent): it goes with the staging folder, as extracted.
    }
    const std::variant<QString, int> moved = moveToFreeName(staging, name, parent);
    if (const QString* dest = std::get_if<QString>(&moved))
        return {*dest, std::nullopt};
    return {staging, FileError{staging, std::get<int>(moved)}};
}

} // namespace SingleFolderLift
