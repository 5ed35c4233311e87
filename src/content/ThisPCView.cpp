/*
 * Builds the page of this computer: a scrolling column holding a grid of standard folder cards and
 * a grid of drive cards. Window-state signals and mount changes restart a zero-interval
 * single-shot timer, so refresh runs once per burst. Refresh rebuilds the folder cards only when
 * the standard paths differ from those shown, then asks the shared volume figures for the volume
 * list. listRead rebuilds the drive cards the same way and asks for each volume's figures;
 * figuresRead updates the matching cards.
 */
#include "ThisPCView.h"

#include "CardGridLayout.h"
#include "DriveCard.h"
#include "FolderCard.h"
#include "LayoutItems.h"
#include "look/PageText.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "platform/MountWatch.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kPageInset = 22;
constexpr int kExtraHeadingInset = 6;

template <typename Card>
QList<Card*> cardsOf(const CardGridLayout* grid)
{
    // Collects the grid's widgets of type Card in layout order, skipping any other item.
    QList<Card*> result;
    for (int i = 0; i < grid->count(); ++i) {
        if (auto* card = qobject_cast<Card*>(grid->itemAt(i)->widget()))
            result.append(card);
    }
    return result;
}

} // namespace

ThisPCView::ThisPCView(TarrowState* state, QWidget* parent, VolumeFigures& volumes)
    : QScrollArea(parent), m_state(state), m_volumes(volumes), m_refresh(new QTimer(this))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The content is resizable, so its width follows the viewport and sideways scrolling is never
    // needed.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPageInset, kPageInset, kPageInset, kPageInset);
    column->setSpacing(kPageInset);
    column->addWidget(PageText::heading(QStringLiteral("Pastas"), content));
    auto* folders = new QWidget(content);
    // The same minimum column width and spacing as the home page's pinned grid.
    m_folders = new CardGridLayout(190, 10, folders);
    column->addWidget(folders);
    QLabel* drivesHeading = PageText::heading(QStringLiteral("Dispositivos e unidades"), content);
    // The drives heading gets 6 extra pixels above it.
    drivesHeading->setContentsMargins(0, kExtraHeadingInset, 0, 0);
    column->addWidget(drivesHeading);
    auto* drives = new QWidget(content);
    m_drives = new CardGridLayout(260, 12, drives);
    column->addWidget(drives);
    // The stretch keeps both grids at the top when the page is taller than its content.
    column->addStretch(1);
    setWidget(content);

    // A burst of published changes is one redraw.
    m_refresh->setSingleShot(true);
    // With a zero interval the timer fires once control is back in the event loop, after the whole
    // burst.
    m_refresh->setInterval(0);
    connect(m_refresh, &QTimer::timeout, this, &ThisPCView::refresh);
    for (auto signal : {&TarrowState::placeChanged, &TarrowState::itemsChanged, &TarrowState::selectionChanged,
                        &TarrowState::sortOrderChanged, &TarrowState::viewModeChanged, &TarrowState::searchChanged,
                        &TarrowState::messageChanged, &TarrowState::showHiddenChanged, &TarrowState::loadingChanged,
                        &TarrowState::showPreviewChanged})
        connect(state, signal, m_refresh, qOverload<>(&QTimer::start));
    connect(&MountWatch::shared(), &MountWatch::changed, m_refresh, qOverload<>(&QTimer::start));
    connect(&volumes, &VolumeFigures::listRead, this, &ThisPCView::showVolumes);
    connect(&volumes, &VolumeFigures::figuresRead, this, &ThisPCView::showFigures);
    // The first refresh runs at once, so the page is filled before any signal arrives.
    refresh();
}

QList<FolderCard*> ThisPCView::folderCards() const
{
    return cardsOf<FolderCard>(m_folders);
}

QList<DriveCard*> ThisPCView::driveCards() const
{
    return cardsOf<DriveCard>(m_drives);
}

void ThisPCView::refresh()
{
    showFolders();
    m_volumes.readList();
}

void ThisPCView::showFolders()
{
    const QStringList paths = Places::standard();
    QStringList shown;
    for (const FolderCard* card : folderCards())
        shown.append(card->path());
    // The paths are compared in order: the same paths keep the existing cards, while any change,
    // reordering included, rebuilds them all.
    if (shown == paths)
        return;
    LayoutItems::discard(m_folders);
    for (const QString& path : paths) {
        // Through this guarded pointer, the card's action does nothing once the state is gone.
        QPointer<TarrowState> state = m_state;
        m_folders->addWidget(new FolderCard(path, [state, path] {
            if (state)
                state->go(Place::folder(path));
        }, m_folders->parentWidget()));
    }
}

void ThisPCView::showVolumes(const QStringList& mountPoints)
{
    QStringList shown;
    for (const DriveCard* card : driveCards())
        shown.append(card->mountPoint());
    // As with folders, the cards are rebuilt only when the mount points differ in content or
    // order.
    if (shown != mountPoints) {
        LayoutItems::discard(m_drives);
        for (const QString& mountPoint : mountPoints) {
            QPointer<TarrowState> state = m_state;
            auto* card = new DriveCard(mountPoint, [state, mountPoint] {
                if (state)
                    state->go(Place::folder(mountPoint));
            }, m_drives->parentWidget());
            // The last figures known are shown right away, so a new card is not blank until its
            // volume is read.
            if (const auto known = m_volumes.lastKnown(mountPoint)) {
                card->setName(known->name);
                card->setCapacity(known->capacity);
            }
            m_drives->addWidget(card);
        }
    }
    // Every volume is read again on each list, including volumes whose cards were kept.
    for (const QString& mountPoint : mountPoints)
        m_volumes.readVolume(mountPoint);
}

void ThisPCView::showFigures(const QString& mountPoint)
{
    const auto known = m_volumes.lastKnown(mountPoint);
    // Nothing happens while no figures are known for this mount point.
    if (!known)
        return;
    for (DriveCard* card : driveCards()) {
        // Every card showing this mount point is updated.
        if (card->mountPoint() == mountPoint) {
            card->setName(known->name);
            card->setCapacity(known->capacity);
        }
    }
}
