#pragma once

#include <QString>
#include <QStringList>

class QMimeData;
class QObject;

// What a drop on the card of a pinned folder does: one dropped folder that is already pinned
// moves to just before the card; anything else is pinned at the card's place (files and
// missing items are left out). The pinned list saves itself and announces the change.
class QuickAccessDrop {
public:
    explicit QuickAccessDrop(const QString& target) : m_target(target) {}

    const QString& target() const { return m_target; }

    // Takes the dropped items (always true); they are applied once read, unless `card` has
    // gone by then.
    bool performDrop(const QMimeData& data, QObject* card) const;
    // Applies the dropped items, in the order they were read.
    void dropped(const QStringList& paths) const;

private:
    QString m_target;
};
