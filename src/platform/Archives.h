#pragma once

#include "FileError.h"

#include <QList>
#include <QString>

#include <atomic>

// ZIP writing and archive extraction, in process. Both succeed exactly when the archive was
// written or fully extracted, and leave nothing half-done behind otherwise. Blocks: never on
// the main thread (OffMainThread checks it); run them in a job. `cancelled` is checked between entries and blocks of
// data; a cancelled job counts as failed.
namespace Archives {

// Writes a ZIP archive at `archive` whose single top entry is `source` under its own name,
// with everything below it. Links are stored as links, never followed. Names that are UTF-8
// are marked so; any other name keeps its bytes, unmarked. The archive is made without a
// name in its folder (under a hidden temporary name where the file system cannot do that)
// and named only when it is whole, without replacing: a name taken meanwhile makes the job
// fail and the taker's file is left alone.
[[nodiscard]] bool writeZip(const QString& source, const QString& archive, const std::atomic<bool>& cancelled);

// Extracts `archive` into `folder`, an empty folder made for this job (a StagingFolder); one
// that is missing or holds anything fails the job and is left as it is. `zip` selects the ZIP
// reader; otherwise tar with gzip, bzip2 or xz compression. An entry whose path or hard-link
// target is absolute or climbs out with "..", or that would be written through a link, fails
// the job. A device node or a socket is no file to hand anyone: it is left out, with
// EOPNOTSUPP for its path in the archive in `skipped`, and the rest is extracted. On failure
// the folder is removed.
[[nodiscard]] bool extract(const QString& archive, const QString& folder, bool zip, const std::atomic<bool>& cancelled,
                           QList<FileError>* skipped = nullptr);

} // namespace Archives
