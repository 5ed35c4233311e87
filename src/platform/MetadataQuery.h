#pragma once

#include "LongJob.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// A one-shot query for files, standing in for a metadata index: give it scopes and a
// predicate, start it, and it gathers off the main thread and then delivers all its results
// at once, on the main thread, through gatheringFinished. Results are never updated later.
// Stopping, or destroying the query, ends the gathering promptly and cancels the delivery;
// an owner keeps at most one query by replacing it.
class MetadataQuery : public QObject {
    Q_OBJECT
public:
    // What the query looks for.
    class Predicate {
    public:
        // Entries whose file name is LIKE the pattern, ignoring case and diacritics: "*" is any
        // run of characters, "?" any one character (see NameMatcher). Hidden entries match;
        // hidden folders are not entered.
        static Predicate fileNameLike(const QString& pattern);
        // Regular files whose type by extension is a picture (image/*) or a movie (video/*).
        static Predicate imageOrMovie();
        // Files recorded as used at or after `since` (see RecentlyUsed); applications (desktop
        // entries), folders and files that no longer exist are left out.
        static Predicate lastUsedSince(const QDateTime& since);

    private:
        friend class MetadataQuery;
        enum class Kind { fileName, media, recent };
        Kind m_kind = Kind::fileName;
        QString m_pattern;
        QDateTime m_since;
    };

    enum class Sort { none, lastUsedNewestFirst };

    // One result. Attributes a source does not gather stay empty.
    struct Item {
        QString path;
        QString scope;                          // the scope the path was found under
        QString contentType;                    // MIME type (media and recent files)
        std::optional<QDateTime> contentCreated; // EXIF original date (media)
        std::optional<QDateTime> fileCreated;   // birth time (media)
        QDateTime lastUsed;                     // recent files
    };

    // Worker-side pruning, tested on the path before any attribute is read: an owner that
    // drops results anyway saves the walk the cost of dating them. Must be thread-safe.
    using Filter = std::function<bool(const QString& path, const QString& scope)>;

    explicit MetadataQuery(QObject* parent = nullptr);
    ~MetadataQuery() override;

    void setScopes(const QStringList& scopes);
    void setPredicate(const Predicate& predicate);
    void setSort(Sort sort);
    void setFilter(Filter filter);
    // Gathering ends once this many results were kept (0: no limit); which ones depends on
    // the walk's order, as a real index's order would.
    void setLimit(int limit);

    // Starts gathering; a query starts once.
    void start();
    // Ends gathering; nothing is delivered afterwards.
    void stop();

    // The user's home folder, the scope of the recent files.
    static QString homeScope();

Q_SIGNALS:
    // Emitted once, on the main thread, when gathering has ended.
    void gatheringFinished(const QList<MetadataQuery::Item>& results);

private:
    QStringList m_scopes;
    Predicate m_predicate;
    Sort m_sort = Sort::none;
    Filter m_filter;
    int m_limit = 0;
    bool m_started = false;
    std::shared_ptr<LongJob> m_job = LongJob::create(LongJob::Kind::reads);
};
