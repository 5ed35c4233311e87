/*
 * Picks a free destination path for an item and checks whether a typed name can name an item; the
 * free-name search reads the disk once per candidate, so it must run off the main thread.
 */
#include "FileOpsNames.h"

#include "platform/FileSystem.h"
#include "platform/OffMainThread.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace FileOps {

QString uniqueURL(const QString& name, const QString& folder)
{
    OffMainThread::check("FileOps::uniqueURL");
    QString candidate = Paths::child(folder, name);
    if (!FileSystem::exists(candidate))
        return candidate;
    const QString base = Text::baseName(name);
    const QString extension = Text::extension(name);
    // A name with no extension gets no dot, so "notes" becomes "notes (2)" and "a.txt" becomes "a
    // (2).txt".
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    // The loop has no upper bound; it ends only when a candidate is free.
    for (qint64 number = 2;; ++number) {
        candidate = Paths::child(folder, base + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')') + suffix);
        if (!FileSystem::exists(candidate))
            return candidate;
    }
}

bool validName(const QString& name)
{
    const QString trimmed = Text::trimBlanks(name);
    return !trimmed.isEmpty() && !trimmed.contains(QLatin1Char('/')) && !trimmed.contains(QLatin1Char(':'))
        && trimmed != QLatin1String(".") && trimmed != QLatin1String("..");
}

} // namespace FileOps
