/*
 * Holds the home page's card grid and takes URL drags that no card took, for pinning. Only drags
 * that carry URLs are accepted. A drop hands them to the file drop loader, with this widget as
 * context, and the paths it reads are passed to the pinned list.
 */
#include "PinnedGrid.h"

#include "CardGridLayout.h"
#include "model/FileDropLoader.h"
#include "model/Places.h"

#include <QDropEvent>
#include <QMimeData>

namespace {
constexpr int kMinColumnWidth = 190;
constexpr int kSpacing = 10;
} // namespace

PinnedGrid::PinnedGrid(QWidget* parent) : QWidget(parent), m_grid(new CardGridLayout(kMinColumnWidth, kSpacing, this))
{
    setAcceptDrops(true);
}

void PinnedGrid::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering is judged exactly as moving, so a drag is accepted or refused from its first event.
    dragMoveEvent(event);
}

void PinnedGrid::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    // A copy action, because the dropped items stay where they are and only get pinned.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PinnedGrid::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    // Pinning leaves out whatever is not an existing folder.
    FileDropLoader::urls(event->mimeData(), this, [](const QStringList& paths) { Places::pin(paths); });
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
