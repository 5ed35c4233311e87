#pragma once

#include "model/Place.h"
#include "model/ViewMode.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class TarrowState;

// The page of a folder or a search result: the visible items in the window's view mode, with
// a centred overlay while a search gathers or when there is nothing to show. Changing the view
// mode makes a new listing view (so list and icon views start without a click anchor);
// going from one folder or search to another keeps it.
class FolderView : public QWidget {
    Q_OBJECT
public:
    enum class Overlay { none, searching, emptyFolder, noMatch };

    explicit FolderView(TarrowState* state, QWidget* parent = nullptr);

    // What lies over the listing: "Pesquisando…" while a search loads; otherwise, once nothing
    // is loading and nothing is shown, the empty-folder text only for a folder with no typed
    // filter (as typed, blanks count), else the no-match text.
    static Overlay overlay(const Place& place, bool loading, bool itemsEmpty, const QString& search);

    QWidget* listingView() const { return m_listing; }
    Overlay shownOverlay() const { return m_shownOverlay; }

Q_SIGNALS:
    // "Abrir em nova janela" chosen in an item menu of this page.
    void openInNewWindowRequested(const QString& folder);

private:
    struct ListingKind {
        ViewMode mode;
        bool search = false;
        bool operator==(const ListingKind&) const = default;
    };

    ListingKind listingKind() const;
    void updateListing();
    void updateOverlay();
    // Fills the listing view's item menus and hands its drops to the shown folder.
    template<typename View>
    void connectListing(View* view);

    QPointer<TarrowState> m_state;
    QWidget* m_listing = nullptr;
    std::optional<ListingKind> m_kind;
    QLabel* m_emptyText = nullptr;
    QWidget* m_searching = nullptr;
    QLabel* m_searchingText = nullptr;
    Overlay m_shownOverlay = Overlay::none;
};
