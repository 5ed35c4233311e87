/*
 * Paints a scrolled photo gallery grouped by month and turns mouse input into its signals.
 * setMonths rebuilds the index from id to (month, photo). relayout rebuilds GalleryLayout from the
 * month counts, viewport width, tile size and header height, then sets the scroll range. tileRect,
 * photoAt and paintEvent all read that layout, shifted by the scroll value. picture serves scaled
 * thumbnails from a cost-bounded cache and asks Thumbnails for a missing one once. The mouse
 * handlers share m_pressed and m_releaseEndsDoubleClick to tell clicks, drags and double clicks
 * apart.
 */
#include "GalleryGrid.h"

#include "GalleryTile.h"
#include "Thumbnails.h"
#include "look/PageText.h"
#include "model/TarrowState.h"
#include "model/TarrowTheme.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {
constexpr qreal kHeaderFontSize = 14;
constexpr int kHeaderPadding = 6;
constexpr qreal kHeaderOpacity = 0.96;
// The cost unit is kilobytes (see picture), so the cache holds about 96 MB of 32-bit pixels.
constexpr int kScaledCacheKb = 96 * 1024;
constexpr int kScrollStep = 40;

QFont headerFont(const QFont& base)
{
    return PageText::font(base, kHeaderFontSize, QFont::DemiBold);
}
} // namespace

GalleryGrid::GalleryGrid(TarrowState* state, QWidget* parent) : QAbstractScrollArea(parent), m_state(state)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(kScrollStep);
    viewport()->setMouseTracking(true);
    // The page lies on the window's own background, which the pinned headings share.
    viewport()->setBackgroundRole(QPalette::Window);
    m_scaled.setMaxCost(kScaledCacheKb);
    // One header line in the heading font, plus padding above and below.
    m_headerHeight = QFontMetrics(headerFont(font())).height() + 2 * kHeaderPadding;
    // Tiles draw their own selection, so any selection change repaints the viewport.
    connect(state, &TarrowState::selectionChanged, viewport(), qOverload<>(&QWidget::update));
}

void GalleryGrid::setMonths(const QList<GalleryMonth>& months)
{
    m_months = months;
    // Rebuilt from scratch; a repeated id keeps the position of its last occurrence.
    m_index.clear();
    for (int m = 0; m < m_months.size(); ++m) {
        const QList<GalleryPhoto>& photos = m_months.at(m).photos;
        for (int p = 0; p < photos.size(); ++p)
            m_index.insert(photos.at(p).id, {m, p});
    }
    // Failed thumbnails are tried again for the new months, and a hovered id may no longer exist.
    m_failed.clear();
    m_hovered.reset();
    relayout();
}

void GalleryGrid::setTileSize(qreal size)
{
    m_tileSize = size;
    relayout();
}

void GalleryGrid::relayout()
{
    QList<int> counts;
    counts.reserve(m_months.size());
    for (const GalleryMonth& month : std::as_const(m_months))
        counts.append(int(month.photos.size()));
    m_layout = GalleryLayout(counts, viewport()->width(), m_tileSize, m_headerHeight);
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Worked example: content 3000 high in a 600-high viewport scrolls over 0..2400; content
    // shorter than the viewport gives 0..0.
    bar->setRange(0, std::max(0, m_layout.contentHeight() - viewport()->height()));
    viewport()->update();
}

const GalleryPhoto& GalleryGrid::photo(const GalleryLayout::Hit& hit) const
{
    return m_months.at(hit.month).photos.at(hit.photo);
}

std::optional<GalleryPhoto> GalleryGrid::photoAt(const QPoint& viewportPos) const
{
    const int offset = verticalScrollBar()->value();
    // The pinned heading covers whatever scrolls under it.
    if (!m_months.isEmpty() && viewportPos.y() < m_headerHeight)
        return std::nullopt;
    const std::optional<GalleryLayout::Hit> hit = m_layout.hit(viewportPos + QPoint(0, offset));
    if (!hit)
        return std::nullopt;
    return photo(*hit);
}

QRect GalleryGrid::tileRect(const QString& id) const
{
    const auto found = m_index.constFind(id);
    if (found == m_index.cend())
        return {};
    // Layout coordinates are turned into viewport coordinates by subtracting the scroll value; an
    // unknown id gives an empty rect.
    return m_layout.tileRect(found->month, found->photo).translated(0, -verticalScrollBar()->value());
}

QPixmap GalleryGrid::picture(const QString& id, int side)
{
    const qreal ratio = devicePixelRatioF();
    // The side is part of the key, so each tile size keeps its own scaled copy.
    const QString key = id + QLatin1Char('#') + QString::number(side);
    if (const QPixmap* scaled = m_scaled.object(key))
        return *scaled;
    const std::optional<QImage> image = Thumbnails::cached(id, kThumbnailSize);
    if (!image) {
        // Each id is asked for at most once at a time, and never again after a failure until
        // setMonths clears the failures.
        if (!m_requested.contains(id) && !m_failed.contains(id)) {
            m_requested.insert(id);
            Thumbnails::load(id, kThumbnailSize, this, [this, id](const std::optional<QImage>& loaded) {
                m_requested.remove(id);
                if (!loaded) {
                    m_failed.insert(id);
                    return;
                }
                // Repainted only if the tile still exists and is in view; an id that has left the
                // index gives an empty rect.
                const QRect tile = tileRect(id);
                if (tile.intersects(viewport()->rect()))
                    viewport()->update(tile);
            });
        }
        // Meanwhile an empty pixmap goes to the tile painter.
        return {};
    }
    // Scaled to cover the square, proportions kept.
    const QSize pixels = image->size().scaled(QSize(side, side) * ratio, Qt::KeepAspectRatioByExpanding);
    QPixmap scaled = QPixmap::fromImage(image->scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    scaled.setDevicePixelRatio(ratio);
    // The cost is the pixmap's kilobytes at 4 bytes a pixel, at least 1: the 266x200 example costs
    // 207.
    m_scaled.insert(key, new QPixmap(scaled), std::max<qsizetype>(1, qsizetype(scaled.width()) * scaled.height() * 4 / 1024));
    return scaled;
}

void GalleryGrid::paintHeader(QPainter& painter, const GalleryMonth& month, int top) const
{
    const QRect band(0, top, viewport()->width(), m_headerHeight);
    QColor background = palette().color(QPalette::Window);
    // Slightly see-through, so tiles scrolling under a pinned heading still show faintly.
    background.setAlphaF(kHeaderOpacity);
    painter.fillRect(band, background);
    painter.setFont(headerFont(font()));
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect text = band.adjusted(GalleryLayout::kMargin, 0, -GalleryLayout::kMargin, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(month.title, Qt::ElideRight, text.width()));
}

void GalleryGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const int offset = verticalScrollBar()->value();
    const QRect dirty = event->rect();
    const int top = dirty.top() + offset;
    const int bottom = dirty.bottom() + offset;
    const QSet<QString> selection = m_state ? m_state->selection() : QSet<QString>();
    const QColor accent = TarrowTheme::accent();
    const QList<GalleryLayout::Section>& sections = m_layout.sections();
    const int side = m_layout.side();
    const int pitch = side + GalleryLayout::kSpacing;
    const int columns = m_layout.columns();

    // Sections are walked from the one the layout finds for the dirty top, and the walk stops at
    // the first heading below the dirty bottom.
    for (int m = m_layout.firstSectionBelow(top); m < sections.size(); ++m) {
        const GalleryLayout::Section& section = sections.at(m);
        if (section.headerTop > bottom)
            break;
        // Months with no photos have only a heading.
        if (section.gridHeight == 0)
            continue;
        // Only the rows that meet the dirty band are painted: with a pitch of 160, a band starting
        // 500 pixels into the grid begins at row 3.
        const int firstRow = std::max(0, (top - section.gridTop) / pitch);
        // Also capped by the last row holding a photo: 10 photos in 4 columns end at row 2.
        const int lastRow = std::min((section.count - 1) / columns, (bottom - section.gridTop) / pitch);
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = 0; column < columns; ++column) {
                const int p = row * columns + column;
                // The last row may be partly filled.
                if (p >= section.count)
                    break;
                const GalleryPhoto& shown = m_months.at(m).photos.at(p);
                const QRect square = m_layout.tileRect(m, p).translated(0, -offset);
                GalleryTile::Look look;
                look.isVideo = shown.isVideo;
                look.selected = selection.contains(shown.id);
                look.hovering = m_hovered == shown.id;
                GalleryTile::paint(painter, square, picture(shown.id, side), look, palette(), accent);
            }
        }
    }

    // Headings last: each in its place, and the current month's pinned to the top until the
    // next heading pushes it away.
    for (int m = m_layout.firstSectionBelow(top); m < sections.size(); ++m) {
        if (sections.at(m).headerTop > bottom)
            break;
        paintHeader(painter, m_months.at(m), sections.at(m).headerTop - offset);
    }
    // The month whose section the layout finds at the scroll offset gets the pinned heading.
    const int current = m_layout.firstSectionBelow(offset);
    if (current < sections.size()) {
        int pinned = 0;
        if (current + 1 < sections.size())
            pinned = std::min(0, sections.at(current + 1).headerTop - offset - m_headerHeight);
        paintHeader(painter, m_months.at(current), pinned);
    }
}

void GalleryGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void GalleryGrid::scrollContentsBy(int, int)
{
    // The painting reads the scroll value itself, so any scroll repaints the whole viewport rather
    // than shifting pixels.
    viewport()->update();
}

bool GalleryGrid::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<GalleryPhoto> under = photoAt(help->pos());
        if (under) {
            // A tooltip has no plain-text switch: the name is escaped so it never reads as markup.
            QToolTip::showText(help->globalPos(),
                               u"<p style='white-space:pre'>"_s + Paths::fileName(under->id).toHtmlEscaped() + u"</p>"_s,
                               viewport(), tileRect(under->id));
        } else {
            QToolTip::hideText();
            // Over no photo the tooltip is hidden; returning true keeps the base class from
            // handling the event.
            event->ignore();
        }
        return true;
    }
    case QEvent::Leave:
        // Leaving the viewport clears the hover highlight.
        setHovered(std::nullopt);
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void GalleryGrid::setHovered(const std::optional<QString>& id)
{
    // Only the tiles that gain or lose the hover are repainted.
    if (m_hovered == id)
        return;
    if (m_hovered)
        viewport()->update(tileRect(*m_hovered));
    m_hovered = id;
    if (m_hovered)
        viewport()->update(tileRect(*m_hovered));
}

void GalleryGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press outside any photo leaves m_pressed empty, which a release reads as a press on empty
    // space.
    m_pressed = photoAt(event->position().toPoint());
    m_pressPos = event->position().toPoint();
    // A new press cancels any pending double-click marker.
    m_releaseEndsDoubleClick = false;
}

void GalleryGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const std::optional<GalleryPhoto> under = photoAt(pos);
    setHovered(under ? std::optional<QString>(under->id) : std::nullopt);
    // A drag starts only from a press on a photo, with the left button held, past the platform's
    // drag distance.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)
        || (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    const QString id = m_pressed->id;
    // Cleared before the drag, so the release that follows emits no click.
    m_pressed.reset();
    auto* data = new QMimeData;
    data->setUrls({Paths::toUrl(id)});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Offered as a copy only, so no drop target can make the source delete the photo.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void GalleryGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<GalleryPhoto> pressed = m_pressed;
    m_pressed.reset();
    // The release that ends a double click is used up and emits nothing.
    if (m_releaseEndsDoubleClick) {
        m_releaseEndsDoubleClick = false;
        return;
    }
    const std::optional<GalleryPhoto> under = photoAt(event->position().toPoint());
    if (!under) {
        // An empty-space click needs both the press and the release off any photo.
        if (!pressed)
            Q_EMIT emptySpaceClicked();
        return;
    }
    // A click counts only when the press and the release fall on the same photo.
    if (pressed && pressed->id == under->id)
        Q_EMIT photoClicked(*under, event->modifiers());
}

void GalleryGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The first click of the pair has selected already; the second only opens.
    m_releaseEndsDoubleClick = true;
    // A double click on empty space only marks the release as used up.
    if (const std::optional<GalleryPhoto> under = photoAt(event->position().toPoint()))
        Q_EMIT photoDoubleClicked(*under);
}

void GalleryGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click off any photo emits nothing.
    if (const std::optional<GalleryPhoto> under = photoAt(event->pos()))
        Q_EMIT menuRequested(*under, event->globalPos());
}
