#pragma once

#include <QHash>
#include <QMimeDatabase>
#include <QString>

// The system's type description of a file, from its name alone (sniffing contents would read
// every file of a folder). Asking the MIME database for each name of a large folder costs as
// much as listing it, and most names differ only before their extensions, so descriptions are
// remembered by the text from a name's first "." on. Names that a pattern other than "*.ext"
// may match ("README*", "Makefile", "*~") always ask the database, and so does every name when
// the patterns cannot be read. One object per job, not shared between threads; the
// descriptions it hands out share one copy per kind.
class FileKinds {
public:
    QString of(const QString& name);

private:
    QMimeDatabase m_database;
    QHash<QString, QString> m_bySuffix;
};
