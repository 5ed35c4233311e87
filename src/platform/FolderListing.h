#pragma once

#include "DirectoryStream.h"

class VolumeAdmission;

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// Reads one folder shallowly, entry by entry, in the order the file system returns them.
// Uses readdir and fstatat on the folder's descriptor rather than QDir, which drops broken
// links and names that are not valid UTF-8. Safe off the main thread: next() belongs to one
// thread, while values() and resolve() may run on several at once, so the system calls
// of a large folder can be spread over threads.
//
// An entry that leads to another volume (a mount point, a link to another volume) is read
// through PathProbe, waiting at most kDetailsMs: a share that stopped answering mounted in a
// home folder must not keep the folder's other entries from being listed.
class FolderListing {
public:
    struct Values {
        bool isDirectory = false;
        bool isSymbolicLink = false;
        qint64 size = 0;
        // Invalid when the entry's volume did not answer: only that it is a folder is known.
        QDateTime modified;
    };

    // How long the values of an entry on another volume are waited for.
    static constexpr int kDetailsMs = 500;

    struct Entry {
        QString name;
        // A leading "." or listed in the folder's ".hidden" file.
        bool hidden = false;
    };

    // The values of the entry a link points to, and the name of that target.
    struct Target {
        QString name;
        Values values;
    };

    // Entries as the bytes of their names, all in one buffer: a million names would otherwise
    // be a million allocations on the thread that reads the folder, before any other can help.
    struct Names {
        QByteArray bytes; // every name followed by a NUL
        std::vector<qsizetype> starts;
        std::vector<bool> hidden;

        size_t size() const { return starts.size(); }
        const char* at(size_t index) const { return bytes.constData() + starts[index]; }
    };

    // The values of one path, links not followed; none when they cannot be read.
    static std::optional<Values> valuesAt(const QString& path);

    // `admission`, when given, is the admitted read this listing is part of: every entry read
    // is a sign of life for it.
    explicit FolderListing(const QString& folder, const VolumeAdmission* admission = nullptr);

    // The errno that kept the folder from being listed (opening it or reading an entry); 0
    // while listing works.
    int error() const { return m_stream.error(); }

    // The names the folder's ".hidden" file lists, read when the listing began.
    const QSet<QByteArray>& hiddenNames() const { return m_hiddenNames; }

    // Fills `entry` with the next entry's name and hidden flag ("." and ".." skipped); false
    // at the end or after a failure.
    bool next(Entry& entry);

    // Reads up to `most` more entries into `names`; false once the folder has no more (or
    // failed, see error()) or when `stop` was set first.
    bool readSome(Names& names, size_t most, const std::atomic<bool>& stop);

    // The entries of `names` inside the folder, as readSome gives them, without reading the
    // folder: a few names that changed are read again alone.
    Names entriesNamed(const QStringList& names) const;

    // The values of an entry inside the folder, links not followed; none when they cannot be
    // read. A mount point whose volume did not answer in time counts as a folder with unknown
    // values (see Values::modified), and is named by unanswered().
    std::optional<Values> values(const QString& name) const;
    std::optional<Values> values(const char* name) const;

    // Follows every link of `name` inside the folder; none when the target cannot be read, or
    // is on another volume that did not answer in time.
    std::optional<Target> resolve(const QString& name) const;

    // The names of the entries whose volume did not answer in time so far.
    QStringList unanswered() const;

    // Called on the listing's thread when a listing has read its last entry, before its reader
    // gets the end; lets tests hold a listing back. nullopt removes it.
    static void setListedHookForTesting(std::optional<std::function<void(const QString& folder)>> hook);

private:
    // The next entry's name; null at the end or after a failure.
    const char* nextName();
    bool isHidden(const char* name) const;
    std::optional<Values> mountPointValues(const char* name) const;

    QString m_folder;
    const VolumeAdmission* m_admission;
    DirectoryStream m_stream;
    QSet<QByteArray> m_hiddenNames;
    QString m_volume;
    // The encoded names of the entries that are mount points of other volumes.
    QSet<QByteArray> m_mountPoints;
    mutable QMutex m_unansweredMutex;
    mutable QStringList m_unanswered;
};
