#pragma once

#include "PageCard.h"
#include "platform/Volumes.h"

#include <QString>

#include <optional>

// The card of one mounted volume on the page of this computer: its icon, its name, a bar of
// how full it is and "<free> livres de <total>". The figures arrive later, read off the main
// thread; a volume that never answers keeps a card without them.
class DriveCard : public PageCard {
    Q_OBJECT
public:
    DriveCard(const QString& mountPoint, std::function<void()> action, QWidget* parent = nullptr);

    const QString& mountPoint() const { return m_mountPoint; }
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const std::optional<Volumes::Capacity>& capacity() const { return m_capacity; }
    void setCapacity(const Volumes::Capacity& capacity);

    // The share of the volume in use, between 0 and 1: (total - free) / total, where free is
    // the available size, else the free size, else 0; 0 when the total is unknown or 0.
    static double used(const Volumes::Capacity& capacity);
    // The bar is red above 0.9 and in the accent colour otherwise.
    static QColor barColour(double used);
    // "<free> livres de <total>", both sizes as file sizes are written; unknown sizes count as 0.
    static QString figures(const Volumes::Capacity& capacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_mountPoint;
    QString m_name;
    std::optional<Volumes::Capacity> m_capacity;
};
