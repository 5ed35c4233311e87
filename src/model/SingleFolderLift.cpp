#include "SingleFolderLift.h"

#include "FileOps.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"

#include <QUuid>

namespace SingleFolderLift {

namespace {

// The one name of `dest` that counts as content and is a real folder; none otherwise. Listed
// by bytes: a name that is not UTF-8 counts like any other.
std::optional<QString> singleTopFolder(const QString& dest)
{
    FolderListing listing(dest);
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

} // namespace

Result apply(const QString& dest)
{
    const std::optional<QString> name = singleTopFolder(dest);
    if (!name)
        return {dest, std::nullopt};
    const QString top = Paths::child(dest, *name);
    const QString parent = Paths::parent(dest);
    const QString lift = Paths::child(parent, QStringLiteral(".orvane-extract-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Nothing has moved when this fails: the folder stays as extracted.
    if (FileSystem::moveNoReplace(top, lift) != 0)
        return {dest, std::nullopt};

    // The extraction folder is ours: its read-only leftovers go as well.
    int error = FileSystem::removeCreatedTree(dest);
    if (error == 0 || !FileSystem::exists(dest)) {
        error = FileSystem::moveNoReplace(lift, dest);
        if (error == 0)
            return {dest, std::nullopt};
    } else if (FileSystem::moveNoReplace(lift, top) == 0) {
        // Part of the extraction folder would not go: the content goes back into it.
        return {dest, FileError{dest, error}};
    }
    const QString visible = FileOps::uniqueURL(*name, parent);
    if (FileSystem::moveNoReplace(lift, visible) == 0)
        return {visible, FileError{dest, error}};
    return {lift, FileError{lift, error}};
}

} // namespace SingleFolderLift
