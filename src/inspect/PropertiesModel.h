#pragma once

#include "platform/LongJob.h"
#include "platform/TreeCount.h"
#include "platform/Workspace.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The model of one properties window: the items it describes, what is said about them (read
// from the disk at each read, never cached), their totals counted in the background, and their
// hidden and locked attributes as the user has set them. Main thread only; the count reaches
// the model through the main thread and stops when the model goes or is cancelled.
class PropertiesModel : public QObject {
    Q_OBJECT
public:
    // What the window shows of the items themselves, read once when it opens.
    struct Facts {
        int folders = 0;
        bool firstIsFolder = false; // the one item shown is a folder
        QString kind;
        bool allLocked = false;
        bool allHidden = false;
    };

    enum class DateKey { created, modified, accessed };

    // Reads the items' attributes at once; `paths` are canonical, sorted by the caller. The count
    // throttles its publishing by `clock`; an empty one is the steady clock.
    explicit PropertiesModel(const QStringList& paths, QObject* parent = nullptr, TreeCount::Clock clock = {});
    ~PropertiesModel() override;

    const QStringList& urls() const { return m_urls; }

    // --- published ------------------------------------------------------------------------
    qint64 bytes() const { return m_bytes; }
    qint64 onDisk() const { return m_onDisk; }
    qint64 files() const { return m_files; }
    qint64 folders() const { return m_folders; }
    bool counting() const { return m_counting; }
    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool locked() const { return m_locked; }
    void setLocked(bool locked);

    // The attributes last read from or written to the disk.
    bool startedHidden() const { return m_startedHidden; }
    bool startedLocked() const { return m_startedLocked; }
    // Whether the user's attributes differ from the disk's.
    bool changed() const { return m_hidden != m_startedHidden || m_locked != m_startedLocked; }

    // --- derived ----------------------------------------------------------------------------
    QString windowTitle() const;
    bool isFolder() const;
    QString name() const;
    QString kind() const;
    QString location() const;
    std::optional<Workspace::Application> opensWith() const;
    std::optional<QString> date(DateKey key) const;

    // Starts the count, a long job that reads, and registers the model as running. Once.
    void start();
    // Stops the count at its next entry; nothing more is published.
    void cancel();
    bool isCancelled() const { return m_job->isCancelled(); }

    // The failure lines of an apply joined by line feeds; none when every write succeeded.
    using Applied = std::function<void(const std::optional<QString>& failures)>;

    // Writes the changed attributes to every item (unlock, then hidden, then lock) on the
    // long-job pool, each folder's ".hidden" once for all its items, and returns at once. On the
    // main thread afterwards it posts "Tarrow.filesChanged", makes the written values the
    // started ones when every write succeeded, and hands `done` the failure lines; neither when
    // the model has gone by then. The writes finish also when the window closes meanwhile.
    void apply(Applied done);
    // Whether an apply's writes are under way.
    bool applying() const { return m_applying; }

    // The running counts by their lists of items. Main thread only.
    static QHash<QStringList, QPointer<PropertiesModel>>& running();

Q_SIGNALS:
    void bytesChanged();
    void onDiskChanged();
    void filesChanged();
    void foldersChanged();
    void countingChanged();
    void hiddenChanged();
    void lockedChanged();
    // The started attributes were written: every reader of the model should look again.
    void attributesApplied();
    void applyingChanged();

private:
    void takeFacts(const Facts& facts);
    void publish(const TreeCount::Totals& totals, bool done);
    void finishApplying(const QStringList& failures, bool hidden, bool locked);
    int folderCount() const;

    const QStringList m_urls;
    const TreeCount::Clock m_clock;
    qint64 m_bytes = 0;
    qint64 m_onDisk = 0;
    qint64 m_files = 0;
    qint64 m_folders = 0;
    bool m_counting = true;
    bool m_hidden = false;
    bool m_locked = false;
    bool m_startedHidden = false;
    bool m_startedLocked = false;
    bool m_applying = false;
    // None until the items have been read.
    std::optional<Facts> m_facts;
    // The count; it outlives the model when the window closes mid-walk.
    const std::shared_ptr<LongJob> m_job = LongJob::create(LongJob::Kind::reads);
};
