#pragma once

#include "FileItem.h"
#include "VisibleItems.h"
#include "platform/FolderWatch.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

// Lists one window's folder on the listing pool and watches it, the watch added first. One
// listing at a time: a new start stops the one under way, and only the newest listing publishes. Folder events during a
// listing mark it dirty instead; it publishes what it read, then lists once more. A burst of
// folder events becomes one `changed` shortly after its first event; entries being written
// again and again give one a second, and one shortly after the writes stop. Main thread only.
class FolderLoader : public QObject {
    Q_OBJECT
public:
    // What one listing read: the items, for a large folder also the visible list made from them
    // beside the listing, the names the folder's list of hidden names held, and the errno that
    // kept the folder from being read (0 when it was). A folder whose volume has a read stuck is
    // not read: the listing is `silent`, and the folder is listed again once the volume answers.
    // The entries whose values their volume did not give in time are listed with unknown values
    // and named by `unanswered` (paths), and read again once their volume answers.
    struct Listing {
        QList<FileItem> items;
        std::optional<VisibleItems::Computed> visible;
        QSet<QByteArray> hiddenNames;
        int error = 0;
        bool silent = false;
        QStringList unanswered;
    };

    explicit FolderLoader(QObject* parent = nullptr);
    ~FolderLoader() override;

    // Watches `folder` and lists it once the watch is in place, so a change made while the
    // listing runs is not missed; a watch that comes late has the folder listed again. Stops the
    // listing under way and the previous watch. A large folder's visible list is made by
    // `recipe` on the listing's thread.
    void start(const QString& folder, bool showHidden, const VisibleItems::Recipe& recipe);
    // The recipe of the listings to come, when the filter or the sort changed meanwhile.
    void setRecipe(const VisibleItems::Recipe& recipe) { m_recipe = recipe; }
    // Reads again only the entries the watch saw change since the last listing, and makes
    // `items` and their visible list (made now or computed beside) into the new listing, when
    // no listing runs and a few named entries are all that changed (a change of the folder's
    // list of hidden names adds the entries it hides or shows anew); false, doing nothing,
    // otherwise: then the folder is to be listed whole. An entry read again keeps its place.
    bool refresh(const QList<FileItem>& items, const std::optional<VisibleItems::Computed>& visible);
    // Stops the listing under way and the watch: the window shows no folder.
    void stop();
    // Whether a listing runs; a reload asked for meanwhile should `markDirty` instead: the
    // listing after it reads the whole folder, or only the entries the watch saw change when
    // the watch asked for it.
    bool isListing() const { return bool(m_stop); }
    void markDirty(bool wholeFolder)
    {
        m_dirty = true;
        m_wholeFolderChanged = m_wholeFolderChanged || wholeFolder;
    }

    // The item of one path (six values, no hidden rule, no link resolution); none when its
    // values cannot be read. Safe off the main thread.
    static std::optional<FileItem> itemAt(const QString& path);

Q_SIGNALS:
    // The newest listing of `folder` is done.
    void listed(const QString& folder, const FolderLoader::Listing& listing);
    // The watched folder changed: the end of a burst of events.
    void changed();

private:
    void startListing();
    // Readies the next listing of the whole folder; the job it returns lists it, on any thread.
    std::function<void()> listingJob();
    void watched(const FolderWatch::Changes& changes);
    void publish(quint64 sequence, const Listing& listing);
    void cancelListing();

    QString m_folder;
    bool m_showHidden = false;
    VisibleItems::Recipe m_recipe;
    quint64 m_sequence = 0;
    // Counts the folders shown (each start and stop), so that a read asked again once a volume
    // answers, or a watch that came late, is dropped when the window has moved on.
    quint64 m_shown = 0;
    std::shared_ptr<std::atomic<bool>> m_stop;
    bool m_dirty = false;
    // What the watch saw change since the last listing began.
    QSet<QString> m_changedNames;
    bool m_wholeFolderChanged = false;
    // The names the folder's list of hidden names held at the last listing.
    QSet<QByteArray> m_hiddenNames;
    std::unique_ptr<FolderWatch> m_watch;
    // Begins the listing of the last start unwatched, when its watch is slow to come.
    QTimer* m_watchWait = nullptr;
    std::function<void()> m_beginListing;
    // The first event of a burst starts it; it runs longer while entries are being rewritten.
    QTimer* m_burst = nullptr;
    // Runs from each event of entries being rewritten: their last values come soon after.
    QTimer* m_settle = nullptr;
    // The entries the last reading of a few entries read.
    QSet<QString> m_lastRead;
    // How many items the last listing published: each reading of a few entries makes a new
    // list of them all.
    qsizetype m_listedCount = 0;
};
