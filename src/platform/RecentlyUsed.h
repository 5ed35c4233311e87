#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The desktop's record of recently used files, $XDG_DATA_HOME/recently-used.xbel, which
// applications update as they open and save files. Read only: writers replace the file
// atomically, so a read always sees a whole file.
namespace RecentlyUsed {

struct Entry {
    QString path;      // canonical; only local files are read
    QDateTime lastUsed; // the latest of the entry's added, modified and visited times
    QString mimeType;  // as the writer recorded it; may be empty
};

QString file();
// Entries in file order; an unreadable or malformed file gives what was read before the fault.
QList<Entry> read(const QString& xbelPath);

} // namespace RecentlyUsed
