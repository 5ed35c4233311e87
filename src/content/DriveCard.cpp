#include "DriveCard.h"

#include "PageText.h"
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
constexpr int inset = 14;
constexpr int iconSize = 48;
constexpr int gap = 14;
constexpr int lineGap = 6;
constexpr int barHeight = 6;
constexpr qreal barRadius = 2;
constexpr qreal trackOpacity = 0.12;
constexpr qreal nameSize = 13;
constexpr qreal figuresSize = 11;
constexpr double fullAbove = 0.9;

double totalOf(const Volumes::Capacity& capacity)
{
    return capacity.total > 0 ? double(capacity.total) : 0.0;
}

double freeOf(const Volumes::Capacity& capacity)
{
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
    setInset(inset);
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
    const double share = (total - freeOf(capacity)) / total;
    if (std::isnan(share))
        return 0;
    return std::clamp(share, 0.0, 1.0);
}

QColor DriveCard::barColour(double used)
{
    return used > fullAbove ? QColor(Qt::red) : TarrowTheme::accent();
}

QString DriveCard::figures(const Volumes::Capacity& capacity)
{
    return Formatters::bytes(qint64(freeOf(capacity))) + QLatin1Char(' ') + Lang::text(QStringLiteral("livres de"))
        + QLatin1Char(' ') + Formatters::bytes(qint64(totalOf(capacity)));
}

QSize DriveCard::sizeHint() const
{
    return {260, iconSize + 2 * inset};
}

QSize DriveCard::minimumSizeHint() const
{
    return sizeHint();
}

void DriveCard::paintEvent(QPaintEvent* event)
{
    PageCard::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect content = contentRect();
    const QRect iconRect(content.left(), content.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    // A volume shows as a drive, not as the folder at its root.
    QIcon::fromTheme(QStringLiteral("drive-harddisk"), Icons::icon(m_mountPoint)).paint(&painter, iconRect);

    const QFont nameFont = PageText::font(font(), nameSize, QFont::Medium);
    const QFont figuresFont = PageText::font(font(), figuresSize);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics figuresMetrics(figuresFont);
    const int left = iconRect.right() + 1 + gap;
    const int width = std::max(0, content.right() + 1 - left);
    const int height = nameMetrics.height() + lineGap + barHeight + lineGap + figuresMetrics.height();
    int y = content.center().y() + 1 - height / 2;

    painter.setFont(nameFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_name, Qt::ElideRight, width));
    y += nameMetrics.height() + lineGap;

    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(trackOpacity);
    QPainterPath trackPath;
    trackPath.addRoundedRect(QRectF(left, y, width, barHeight), barRadius, barRadius);
    painter.fillPath(trackPath, track);
    if (m_capacity) {
        const double share = used(*m_capacity);
        QPainterPath barPath;
        barPath.addRoundedRect(QRectF(left, y, width * share, barHeight), barRadius, barRadius);
        painter.fillPath(barPath, barColour(share));
    }
    y += barHeight + lineGap;

    if (m_capacity) {
        painter.setFont(figuresFont);
        painter.setPen(PageText::secondary(palette()));
        painter.drawText(QRect(left, y, width, figuresMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         figuresMetrics.elidedText(figures(*m_capacity), Qt::ElideRight, width));
    }
}
