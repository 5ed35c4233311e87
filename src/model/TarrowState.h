#pragma once

#include "FileItem.h"
#include "FolderLoader.h"
#include "InPlaceRename.h"
#include "Place.h"
#include "SortComparator.h"
#include "ViewMode.h"
#include "VisibleItems.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DelayedWork;
class MetadataQuery;

// The model of one browser window: what it shows, what it listed, what is selected, how it
// is sorted, filtered and drawn, an in-place rename (see InPlaceRename), the pending message
// and delete confirmation, and the history. Main thread only. Every published field has a
// setter that runs the field's change handling and emits its NOTIFY signal at every
// assignment, also of an equal value. Paths (item ids, selections) are canonical (see Paths).
class TarrowState : public QObject {
    Q_OBJECT
public:
    explicit TarrowState(const Place& place, QObject* parent = nullptr);
    ~TarrowState() override;

    // --- window registry ---------------------------------------------------------------
    // A new window's model that selects `select` (revealing it, see selectRevealing) when its
    // first listing arrives, however long the listing takes, and again kSelectDelayMs after
    // it is made, as the platform's window did.
    TarrowState(const Place& place, const QSet<QString>& select, QObject* parent = nullptr);
    static constexpr int kSelectDelayMs = 300;
    // Selects `items` now, revealing them, and keeps them selected when a listing under way
    // arrives, which would otherwise replace them: another program asked for them in this
    // window. A delayed selection still to come from the window's opening is dropped.
    void selectShown(const QSet<QString>& items);

    // --- a selection the program chooses -------------------------------------------------
    // THE one way to set a selection the program chose for the user to see: a new folder or
    // file, a rename, a paste, a compression or extraction, an undo step, a file shown in its
    // folder, a file given at launch. Selects `items` and publishes them as the pending
    // reveal: the window's view scrolls to one of them as soon as it is listed, and then
    // reports revealShown(). Any other assignment of the selection (setSelection: the user's
    // own, a listing keeping what is still there, select all) drops a pending reveal, so a
    // selection another program only shrank never moves the view.
    void selectRevealing(const QSet<QString>& items);
    // What the view is still to scroll into view; empty when nothing is.
    const QSet<QString>& pendingReveal() const { return m_pendingReveal; }
    // The view showed an item of the pending reveal: nothing is left to scroll to.
    void revealShown();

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
    const std::optional<FileItem>& renaming() const { return m_rename->renaming(); }
    void setRenaming(const std::optional<FileItem>& item) { m_rename->setRenaming(item); }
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

    // --- unpublished fields -------------------------------------------------------------
    // The rest of the in-place rename: the typed draft, the items renamed together, the
    // slow-click rename under way and its moments, and the clock they are read from.
    InPlaceRename& inPlaceRename() { return *m_rename; }
    const InPlaceRename& inPlaceRename() const { return *m_rename; }
    // The places behind and ahead of this one in the window's history.
    const QList<Place>& back() const { return m_back; }
    const QList<Place>& forward() const { return m_forward; }

    // --- derived lists and view operations ----------------------------------------------
    // The items filtered by the search text, sorted by sortOrder, folders first. A small list
    // always equals a fresh computation; a large one arrives a moment after the change that
    // made it (see VisibleItems), announced by visibleItemsChanged.
    const VisibleList& visibleItems() const;
    // Whether a large visible list for the newest change is still on its way.
    bool visibleItemsPending() const { return m_visible->isPending(); }
    // How visibleItems differs from the list before it, when whoever made it said so.
    const std::optional<VisibleChange>& visibleItemsChange() const { return m_visible->change(); }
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
    // A click on the shown name of `item`; `clickCount` is 2 for the second click of a double
    // click, which never starts a rename.
    void nameClicked(const FileItem& item, int clickCount);
    void finishRename(const FileItem& item, const std::optional<QString>& name);
    // Ends an open rename with the typed draft, as leaving the place or clicking elsewhere does.
    void commitOpenRename();

    // --- window file actions ----------------------------------------------------------------
    // Those that touch the disk run as jobs and return at once; what they did shows when they end.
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
    // Opens the properties window of the given items (an empty set is no items), or of the
    // selection when none are given; with nothing, of the shown folder in a folder place.
    void showProperties(const std::optional<QSet<QString>>& ids = std::nullopt);

Q_SIGNALS:
    void placeChanged();
    void itemsChanged();
    void selectionChanged();
    // The pending reveal was set or cleared; announced after selectionChanged when both change.
    void pendingRevealChanged();
    void sortOrderChanged();
    void viewModeChanged();
    void searchChanged();
    void renamingChanged();
    void messageChanged();
    void confirmDeleteChanged();
    void showHiddenChanged();
    void loadingChanged();
    void showPreviewChanged();
    // The visible list was recomputed or is on its way; every change of the items, the search,
    // the sort order or the place announces it, and a large list announces it again on arrival.
    void visibleItemsChanged();

private:
    void load(QSet<QString> select, bool keepSelection);
    void assignSelection(const QSet<QString>& selection, const QSet<QString>& reveal);
    void folderChanged();
    void relist();
    void publishListing(const QString& folder, const FolderLoader::Listing& listing);
    void assignItems(const QList<FileItem>& items, std::optional<VisibleItems::Computed> visible);
    VisibleItems::Recipe visibleRecipe() const;
    void updateVisible();
    void runSearch(const QString& text, const QString& scope);
    void rename(const FileItem& item, const QString& name);
    void renameMany(const QList<FileItem>& items, const QString& name);
    void createItem(bool isFolder);
    void insertAndRename(const QString& path, bool isFolder);

    Place m_place;
    QList<FileItem> m_items;
    QSet<QString> m_selection;
    QSet<QString> m_pendingReveal;
    SortOrder m_sortOrder;
    ViewMode m_viewMode = ViewMode::details;
    QString m_search;
    std::optional<QString> m_message;
    std::optional<QStringList> m_confirmDelete;
    bool m_showHidden = false;
    bool m_loading = false;
    bool m_showPreview = false;

    QList<Place> m_back;
    QList<Place> m_forward;

    InPlaceRename* m_rename = nullptr;
    FolderLoader* m_loader = nullptr;
    VisibleItems* m_visible = nullptr;

    // Search: the running query, and the run number its delivery must match.
    std::unique_ptr<MetadataQuery> m_searchQuery;
    quint64 m_searchSequence = 0;

    // The items a folder load still under way is to select (none: nothing chosen), or whether
    // it is to clear the selection (a load superseding it carries both forward).
    QSet<QString> m_outstandingSelect;
    bool m_outstandingClear = false;
    // The selection of a file given at the window's opening, made again a moment later.
    std::shared_ptr<DelayedWork> m_delayedSelect;
};
