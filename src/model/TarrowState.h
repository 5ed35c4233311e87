#pragma once

#include "FileItem.h"
#include "Place.h"
#include "SortComparator.h"
#include "ViewMode.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class DelayedWork;
class FolderWatch;
class MetadataQuery;
class QTimer;

// The model of one browser window: what it shows, what it listed, what is selected, how it
// is sorted, filtered and drawn, an in-place rename, the pending message and delete
// confirmation, and the history. Main thread only. Every published field has a setter that
// runs the field's change handling and emits its NOTIFY signal at every assignment, also of
// an equal value. Paths (item ids, selections) are canonical (see Paths).
class TarrowState : public QObject {
    Q_OBJECT
public:
    explicit TarrowState(const Place& place, QObject* parent = nullptr);
    ~TarrowState() override;

    // --- window registry ---------------------------------------------------------------
    // A new window's model whose first listing selects `select` when it arrives, however
    // long the listing takes.
    TarrowState(const Place& place, std::optional<QString> select, QObject* parent = nullptr);

    // --- published fields ------------------------------------------------------------
    const Place& place() const { return m_place; }
    void setPlace(const Place& place);
    const QList<FileItem>& items() const { return m_items; }
    void setItems(const QList<FileItem>& items);
    const QSet<QString>& selection() const { return m_selection; }
    void setSelection(const QSet<QString>& selection);
    const SortOrder& sortOrder() const { return m_sortOrder; }
    void setSortOrder(const SortOrder& order);
    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    const QString& search() const { return m_search; }
    void setSearch(const QString& text);
    const std::optional<FileItem>& renaming() const { return m_renaming; }
    void setRenaming(const std::optional<FileItem>& item);
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(const std::optional<QString>& message);
    const std::optional<QStringList>& confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(const std::optional<QStringList>& paths);
    bool showHidden() const { return m_showHidden; }
    void setShowHidden(bool show);
    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    bool showPreview() const { return m_showPreview; }
    void setShowPreview(bool show);

    // --- plain fields ------------------------------------------------------------------
    QDateTime selectedAt;
    std::shared_ptr<DelayedWork> pendingRename;
    QDateTime lastOpenAt;
    bool reloadAfterRename = false;
    std::optional<QString> renameDraft;
    QList<Place> back;
    QList<Place> forward;
    QList<FileItem> renamingMany;

    // --- derived lists and view operations ----------------------------------------------
    // The items filtered by the search text, sorted by sortOrder, folders first. Cached;
    // always equal to a fresh computation.
    const QList<FileItem>& visibleItems() const;
    // The selected items in listing order.
    QList<FileItem> selectedItems() const;
    void selectAll();
    void zoom(bool bigger);

    // --- listing and watching ------------------------------------------------------------
    void reload();
    // The item of one path (six values, no hidden rule, no link resolution); none when its
    // values cannot be read. Safe off the main thread.
    static std::optional<FileItem> makeItem(const QString& path);

    // --- navigation -----------------------------------------------------------------------
    void go(const Place& place, std::optional<QString> select = std::nullopt);
    void goBack();
    void goForward();
    void goUp();
    bool canGoUp() const;
    QList<Place> breadcrumb() const;
    void open(const QSet<QString>& ids);
    void open(const QString& path, const QString& application);

    // --- file-name search -----------------------------------------------------------------
    void deepSearch();

    // --- in-place rename ------------------------------------------------------------------
    void startRename();
    void nameClicked(const FileItem& item);
    void finishRename(const FileItem& item, const std::optional<QString>& name);
    // Ends an open rename with the typed draft, as leaving the place or clicking elsewhere does.
    void commitOpenRename();

    // --- window file actions ----------------------------------------------------------------
    void newFolder();
    void newTextFile();
    void copySelection(bool cut);
    void paste();
    void copyPath();
    void openInFinder();
    void deleteSelection(bool permanently);

    // --- archives ---------------------------------------------------------------------------
    void zipSelection();
    void extract(const QString& archive);
    static const QSet<QString>& archiveExtensions();

    // --- properties -------------------------------------------------------------------------
    void showProperties(const QStringList& paths);

Q_SIGNALS:
    void placeChanged();
    void itemsChanged();
    void selectionChanged();
    void sortOrderChanged();
    void viewModeChanged();
    void searchChanged();
    void renamingChanged();
    void messageChanged();
    void confirmDeleteChanged();
    void showHiddenChanged();
    void loadingChanged();
    void showPreviewChanged();

private:
    void load(std::optional<QString> select, bool keepSelection);
    void relist();
    void startListing();
    void publishListing(quint64 sequence, const QString& folder, const QList<FileItem>& items, const std::optional<QString>& failure);
    void watch(const QString& folder);
    void runSearch(const QString& text, const QString& scope);
    void rename(const FileItem& item, const QString& name);
    void renameMany(const QList<FileItem>& items, const QString& name);
    void insertAndRename(const QString& path, bool isFolder);
    void invalidateVisible();

    Place m_place;
    QList<FileItem> m_items;
    QSet<QString> m_selection;
    SortOrder m_sortOrder;
    ViewMode m_viewMode = ViewMode::details;
    QString m_search;
    std::optional<FileItem> m_renaming;
    std::optional<QString> m_message;
    std::optional<QStringList> m_confirmDelete;
    bool m_showHidden = false;
    bool m_loading = false;
    bool m_showPreview = false;

    // Listing: only the newest load of this model may publish.
    quint64 m_loadSequence = 0;
    std::unique_ptr<FolderWatch> m_watcher;

    // Search: the running query, and the run number its delivery must match.
    std::unique_ptr<MetadataQuery> m_searchQuery;
    quint64 m_searchSequence = 0;

    mutable std::optional<QList<FileItem>> m_visibleCache;

    // Listing and watching: the item a folder load still under way is to select, or whether
    // it is to clear the selection (a load superseding it carries both forward); the stop flag
    // of the one listing running; whether the folder changed while it ran; and the one pending
    // reload of a burst of folder events.
    std::optional<QString> m_outstandingSelect;
    bool m_outstandingClear = false;
    std::shared_ptr<std::atomic<bool>> m_listingStop;
    bool m_listingDirty = false;
    QTimer* m_watchReload = nullptr;
};
