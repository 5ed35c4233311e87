/*
 * Draws the card of one volume and works out its usage figures. The constructor names the card
 * after the last part of the mount point, keeping "/" whole. setName and setCapacity replace the
 * name and the figures later, each followed by a repaint. paintEvent puts the icon on the left
 * and, beside it, a vertically centred stack of name, bar track and figures line. The filled part
 * of the bar and the figures appear only once a capacity is set. The static used, barColour and
 * figures do the arithmetic and text that paintEvent draws.
 */
#include "DriveCard.h"

#include "look/PageText.h"
#include "model/Formatters.h"
#include "model/Icons.h"
#include "model/Lang.h"
#include "model/TarrowTheme.h"
#include "platform/Paths.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kInset = 14;
constexpr int kIconSize = 48;
constexpr int kGap = 14;
constexpr int kLineGap = 6;
constexpr int kBarHeight = 6;
constexpr qreal kBarRadius = 2;
constexpr qreal kTrackOpacity = 0.12;
constexpr qreal kNameSize = 13;
constexpr qreal kFiguresSize = 11;
constexpr double kFullAbove = 0.9;

double totalOf(const Volumes::Capacity& capacity)
{
    // A zero or negative total counts as unknown and yields 0.
    return capacity.total > 0 ? double(capacity.total) : 0.0;
}

double freeOf(const Volumes::Capacity& capacity)
{
    // A negative size counts as unknown: the available size is taken first, then the free size,
    // then 0.
    if (capacity.available >= 0)
        return double(capacity.available);
    if (capacity.free >= 0)
        return double(capacity.free);
    return 0.0;
}
} // namespace

DriveCard::DriveCard(const QString& mountPoint, std::function<void()> action, QWidget* parent)
    : PageCard(std::move(action), parent)
    , m_mountPoint(mountPoint)
    , m_name(mountPoint == QLatin1String("/") ? mountPoint : Paths::fileName(mountPoint))
{
    setInset(kInset);
}

void DriveCard::setName(const QString& name)
{
    m_name = name;
    update();
}

void DriveCard::setCapacity(const Volumes::Capacity& capacity)
{
    m_capacity = capacity;
    update();
}

double DriveCard::used(const Volumes::Capacity& capacity)
{
    const double total = totalOf(capacity);
    if (total <= 0)
        return 0;
    // Worked example: a total of 500 with 100 available gives (500 - 100) / 500 = 0.8.
    const double share = (total - freeOf(capacity)) / total;
    // Guarded so that a NaN share never reaches the clamp or the bar width.
    if (std::isnan(share))
        return 0;
    // A free size above the total would give a negative share, which the clamp turns into 0.
    return std::clamp(share, 0.0, 1.0);
}

QColor DriveCard::barColour(double used)
{
    // The bound is strict: 0.9 stays in the accent colour, while 0.91 turns red.
    return used > kFullAbove ? QColor(Qt::red) : TarrowTheme::accent();
}

QString DriveCard::figures(const Volumes::Capacity& capacity)
{
    // The sizes are truncated to whole bytes; unknown sizes come out as 0 through the helpers
    // above.
    return Formatters::bytes(qint64(freeOf(capacity))) + QLatin1Char(' ') + Lang::text(QStringLiteral("livres de"))
        + QLatin1Char(' ') + Formatters::bytes(qint64(totalOf(capacity)));
}

QSize DriveCard::sizeHint() const
{
    // The height is the 48-pixel icon plus a 14-pixel inset above and below, 76 in all.
    return {260, kIconSize + 2 * kInset};
}

QSize DriveCard::minimumSizeHint() const
{
    // The card never shrinks below its preferred size.
    return sizeHint();
}

void DriveCard::paintEvent(QPaintEvent* event)
{
    PageCard::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect content = contentRect();
    // The icon is centred on the content's middle line, one pixel lower, like the text stack
    // below.
    const QRect iconRect(content.left(), content.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
    // A volume shows as a drive, not as the folder at its root.
    QIcon::fromTheme(QStringLiteral("drive-harddisk"), Icons::folderIcon(m_mountPoint)).paint(&painter, iconRect);

    const QFont nameFont = PageText::font(font(), kNameSize, QFont::Medium);
    const QFont figuresFont = PageText::font(font(), kFiguresSize);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics figuresMetrics(figuresFont);
    const int left = iconRect.right() + 1 + kGap;
    const int width = std::max(0, content.right() + 1 - left);
    // The full stack: name line, gap, bar, gap, figures line; it is centred even while the figures
    // line is still empty.
    const int height = nameMetrics.height() + kLineGap + kBarHeight + kLineGap + figuresMetrics.height();
    int y = content.center().y() + 1 - height / 2;

    painter.setFont(nameFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_name, Qt::ElideRight, width));
    y += nameMetrics.height() + kLineGap;

    // The track is the text colour at 12% opacity, so it reads on light and dark palettes alike.
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(kTrackOpacity);
    QPainterPath trackPath;
    trackPath.addRoundedRect(QRectF(left, y, width, kBarHeight), kBarRadius, kBarRadius);
    painter.fillPath(trackPath, track);
    if (m_capacity) {
        const double share = used(*m_capacity);
        QPainterPath barPath;
        // Worked example: a 200-pixel track at a share of 0.8 gets a 160-pixel fill.
        barPath.addRoundedRect(QRectF(left, y, width * share, kBarHeight), kBarRadius, kBarRadius);
        painter.fillPath(barPath, barColour(share));
    }
    y += kBarHeight + kLineGap;

    if (m_capacity) {
        painter.setFont(figuresFont);
        painter.setPen(PageText::secondary(palette()));
        painter.drawText(QRect(left, y, width, figuresMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         figuresMetrics.elidedText(figures(*m_capacity), Qt::ElideRight, width));
    }
}
