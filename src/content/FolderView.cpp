/*
 * Shows the listing of a folder or search page and the overlay above it. updateListing builds a
 * new listing view only when the view mode, or whether a details listing shows a search, changes.
 * It wires the view through connectListing and swaps it into the single grid cell. updateOverlay
 * recomputes the overlay from the place, the loading flag, the visible items and the search text.
 * Both overlay widgets share the listing's cell, let the mouse through and are raised after each
 * swap. The constructor ties both updates to the state's signals and runs each once.
 */
#include "FolderView.h"

#include "DetailsView.h"
#include "FolderDrop.h"
#include "IconsView.h"
#include "ItemMenu.h"
#include "ListView.h"
#include "SearchDetailsView.h"
#include "model/Lang.h"
#include "model/TarrowState.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
constexpr int kListRowHeight = 24;
constexpr int kMediumIconSize = 48;
constexpr int kLargeIconSize = 72;
constexpr int kExtraLargeIconSize = 128;
} // namespace

FolderView::Overlay FolderView::overlay(const Place& place, bool loading, bool itemsEmpty, const QString& search)
{
    // Worked example: a search still loading gives searching; a loaded folder with no items and an
    // empty search gives emptyFolder; the same folder with the search " " gives noMatch; a folder
    // still loading gives none.
    if (loading && place.isSearch())
        return Overlay::searching;
    if (itemsEmpty && !loading)
        return search.isEmpty() && !place.isSearch() ? Overlay::emptyFolder : Overlay::noMatch;
    return Overlay::none;
}

FolderView::FolderView(TarrowState* state, QWidget* parent) : QWidget(parent), m_state(state)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_emptyText = new QLabel(this);
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);
    // Clicks and right clicks go through to the listing below.
    m_emptyText->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_searching = new QWidget(this);
    m_searching->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* searchingLayout = new QVBoxLayout(m_searching);
    auto* spinner = new QProgressBar(m_searching);
    // A 0..0 range makes the progress bar an endless busy indicator.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    m_searchingText = new QLabel(m_searching);
    m_searchingText->setTextFormat(Qt::PlainText);
    m_searchingText->setAlignment(Qt::AlignCenter);
    searchingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    searchingLayout->addWidget(m_searchingText, 0, Qt::AlignHCenter);

    layout->addWidget(m_emptyText, 0, 0, Qt::AlignCenter);
    layout->addWidget(m_searching, 0, 0, Qt::AlignCenter);

    // Only the view mode and the place can change the listing kind; all the overlay reads arrives
    // with the three signals below.
    for (auto signal : {&TarrowState::viewModeChanged, &TarrowState::placeChanged})
        connect(state, signal, this, &FolderView::updateListing);
    for (auto signal : {&TarrowState::placeChanged, &TarrowState::loadingChanged, &TarrowState::visibleItemsChanged})
        connect(state, signal, this, &FolderView::updateOverlay);
    updateListing();
    updateOverlay();
}

FolderView::ListingKind FolderView::listingKind() const
{
    const ViewMode mode = m_state->viewMode();
    // The search flag counts only in details mode, so list and icon views stay in place between
    // folders and searches.
    return {mode, mode == ViewMode::details && m_state->place().isSearch()};
}

void FolderView::updateListing()
{
    if (!m_state)
        return;
    const ListingKind kind = listingKind();
    // Same kind: the existing view is kept, along with its scroll position and state.
    if (m_kind == kind)
        return;
    m_kind = kind;
    QWidget* listing = nullptr;
    // Returns the view with its own type, so connectListing is instantiated for each view class
    // and can name its signals.
    const auto connected = [this](auto* view) {
        connectListing(view);
        return view;
    };
    switch (kind.mode) {
    case ViewMode::details:
        // Both branches are cast to QWidget* so the conditional has one type.
        listing = kind.search ? static_cast<QWidget*>(connected(new SearchDetailsView(m_state, this)))
                              : static_cast<QWidget*>(connected(new DetailsView(m_state, this)));
        break;
    case ViewMode::list:
        listing = connected(new ListView(m_state, kListRowHeight, this));
        break;
    case ViewMode::mediumIcons:
        listing = connected(new IconsView(m_state, kMediumIconSize, this));
        break;
    case ViewMode::largeIcons:
        listing = connected(new IconsView(m_state, kLargeIconSize, this));
        break;
    case ViewMode::extraLargeIcons:
        listing = connected(new IconsView(m_state, kExtraLargeIconSize, this));
        break;
    }
    auto* grid = static_cast<QGridLayout*>(layout());
    // The focus is read before the old view is hidden, because hiding it gives the focus away.
    const bool hadFocus = m_listing && m_listing->hasFocus();
    if (m_listing) {
        grid->removeWidget(m_listing);
        // Hidden at once: its name editor, if any, then loses the focus without committing,
        // and the new view opens its own from the draft.
        m_listing->hide();
        m_listing->deleteLater();
    }
    m_listing = listing;
    // The page's focus is the listing's: keys given to the page move through its items.
    setFocusProxy(m_listing);
    grid->addWidget(m_listing, 0, 0);
    m_listing->show();
    if (hadFocus)
        m_listing->setFocus(Qt::OtherFocusReason);
    // The overlays are raised after the new listing is added, which would otherwise cover them in
    // the shared cell.
    m_emptyText->raise();
    m_searching->raise();
}

template<typename View>
void FolderView::connectListing(View* view)
{
    connect(view, &View::menuRequested, this, [this](QMenu* menu, const QSet<QString>& ids) {
        if (!m_state)
            return;
        // Guarded, so a menu choice acted on after the page is gone emits nothing.
        const QPointer<FolderView> page(this);
        ItemMenu(*m_state, ids, [page](const QString& folder) {
            if (page)
                Q_EMIT page->openInNewWindowRequested(folder);
        }).fill(*menu);
    });
    connect(view, &View::filesDropped, this, [this](QDropEvent* event) {
        // Once the state is gone, a drop goes unanswered here.
        if (m_state)
            FolderDrop::answerDrop(*event, *m_state);
    });
}

void FolderView::updateOverlay()
{
    if (!m_state)
        return;
    // The result is kept for shownOverlay as well as used below.
    m_shownOverlay = overlay(m_state->place(), m_state->loading(), m_state->visibleItems().isEmpty(), m_state->search());
    switch (m_shownOverlay) {
    case Overlay::emptyFolder:
        m_emptyText->setText(Lang::text(QStringLiteral("Esta pasta está vazia.")));
        break;
    case Overlay::noMatch:
        m_emptyText->setText(Lang::text(QStringLiteral("Nenhum item corresponde à pesquisa.")));
        break;
    case Overlay::searching:
        // Only the searching label changes here; the empty text keeps its last wording while
        // hidden.
        m_searchingText->setText(Lang::text(QStringLiteral("Pesquisando…")));
        break;
    case Overlay::none:
        break;
    }
    m_emptyText->setVisible(m_shownOverlay == Overlay::emptyFolder || m_shownOverlay == Overlay::noMatch);
    m_searching->setVisible(m_shownOverlay == Overlay::searching);
}
