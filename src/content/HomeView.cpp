/*
 * Builds the home page inside a scroll area: a heading, a grid of cards for the pinned folders, a
 * hint, then a column of recent files closed by a stretch. rebuildGrid empties and refills the
 * card grid on every change of the pinned list, and each such change raises m_pinsVersion.
 * rebuildRecents does the same for the recent list on each itemsChanged. The recent files load
 * only on the first show, so until then the list shows the empty text.
 */
#include "HomeView.h"

#include "CardGridLayout.h"
#include "FolderCard.h"
#include "LayoutItems.h"
#include "PinnedGrid.h"
#include "QuickAccessDrop.h"
#include "RecentFiles.h"
#include "RecentRow.h"
#include "look/PageText.h"
#include "look/SeparatorLine.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "platform/Notifications.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {
constexpr int kPageInset = 22;
constexpr int kExtraHeadingInset = 6;
constexpr qreal kDividerOpacity = 0.4;
} // namespace

HomeView::HomeView(TarrowState* state, QWidget* parent)
    : QScrollArea(parent), m_state(state), m_recents(new RecentFiles(this))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // With the content resizable and no horizontal scrolling, the page width follows the viewport
    // and the card grid has to fit it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPageInset, kPageInset, kPageInset, kPageInset);
    column->setSpacing(kPageInset);

    column->addWidget(PageText::heading(QStringLiteral("Acesso rápido"), content));
    m_grid = new PinnedGrid(content);
    column->addWidget(m_grid);
    QLabel* hint = PageText::label(
        Lang::text(QStringLiteral("Arraste pastas para cá para fixá-las. Arraste os cartões para mudar a ordem.")), 11,
        QFont::Normal, true, content);
    hint->setWordWrap(true);
    column->addWidget(hint);
    QLabel* recentHeading = PageText::heading(QStringLiteral("Recentes"), content);
    recentHeading->setContentsMargins(0, kExtraHeadingInset, 0, 0);
    column->addWidget(recentHeading);
    m_recentList = new QWidget(content);
    m_recentLayout = new QVBoxLayout(m_recentList);
    m_recentLayout->setContentsMargins(0, 0, 0, 0);
    m_recentLayout->setSpacing(0);
    column->addWidget(m_recentList);
    column->addStretch(1);
    setWidget(content);

    // The version is raised only here and not for the build during construction, so it counts the
    // rebuilds caused by changes of the pinned list.
    connect(&Notifications::shared(), &Notifications::pinsChanged, this, [this] {
        ++m_pinsVersion;
        rebuildGrid();
    });
    connect(m_recents, &RecentFiles::itemsChanged, this, &HomeView::rebuildRecents);
    rebuildGrid();
    rebuildRecents();
}

// Walks the grid layout's items and keeps those whose widget is a FolderCard; an item without a
// widget gives null and is skipped.
QList<FolderCard*> HomeView::cards() const
{
    QList<FolderCard*> result;
    for (int i = 0; i < m_grid->grid()->count(); ++i) {
        if (auto* card = qobject_cast<FolderCard*>(m_grid->grid()->itemAt(i)->widget()))
            result.append(card);
    }
    return result;
}

QList<RecentRow*> HomeView::recentRows() const
{
    QList<RecentRow*> result;
    for (int i = 0; i < m_recentLayout->count(); ++i) {
        if (auto* row = qobject_cast<RecentRow*>(m_recentLayout->itemAt(i)->widget()))
            result.append(row);
    }
    return result;
}

bool HomeView::showsNoRecents() const
{
    // True when the list holds exactly one item and that item is a label; only the empty case of
    // rebuildRecents produces this, since a filled list holds at least one row and one separator.
    return m_recentLayout->count() == 1 && qobject_cast<QLabel*>(m_recentLayout->itemAt(0)->widget());
}

void HomeView::fillCardMenu(QMenu& menu, const QString& path)
{
    // With `this` as the context, the connection goes away if the view is destroyed before the
    // action fires.
    menu.addAction(Lang::text(QStringLiteral("Abrir em nova janela")), this,
                   [this, path] { Q_EMIT openInNewWindowRequested(path); });
    menu.addAction(Lang::text(QStringLiteral("Desafixar do Acesso rápido")), [path] { Places::togglePin(path); });
}

void HomeView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (!m_recentsAsked) {
        m_recentsAsked = true;
        m_recents->load();
    }
}

void HomeView::rebuildGrid()
{
    LayoutItems::discard(m_grid->grid());
    const QStringList pins = Places::quickAccess();
    for (const QString& path : pins) {
        // Each card keeps its own guarded copy of the state, so a click after the state is gone
        // navigates nowhere.
        QPointer<TarrowState> state = m_state;
        auto* card = new FolderCard(path, [state, path] {
            if (state)
                state->go(Place::folder(path));
        }, m_grid);
        card->setMenuFiller([this, path](QMenu& menu) { fillCardMenu(menu, path); });
        card->setDraggable(true);
        // A drop on a card goes to a QuickAccessDrop made for that card's folder, with the card
        // passed along to it.
        card->setDropHandler([card, path](const QMimeData& data) { return QuickAccessDrop(path).performDrop(data, card); });
        m_grid->grid()->addWidget(card);
    }
    // With nothing pinned there is no grid at all, and so nothing to drop onto.
    m_grid->setVisible(!pins.isEmpty());
}

void HomeView::rebuildRecents()
{
    LayoutItems::discard(m_recentLayout);
    const QStringList& items = m_recents->items();
    if (items.isEmpty()) {
        m_recentLayout->addWidget(PageText::label(Lang::text(QStringLiteral("Nenhum arquivo recente ainda.")), 12.5,
                                                  QFont::Normal, true, m_recentList));
        return;
    }
    // Every row is followed by a separator, the last row included.
    for (const QString& path : items) {
        m_recentLayout->addWidget(new RecentRow(path, m_state, m_recentList));
        m_recentLayout->addWidget(SeparatorLine::make(m_recentList, kDividerOpacity));
    }
}
