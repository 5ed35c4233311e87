#pragma once

#include "platform/Volumes.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

// The mounted volumes as the page of this computer shows them, and each one's name and
// capacities, read off the main thread so that a volume that does not answer cannot freeze a
// window. The last answers are kept, so a new page shows them until its own reads come back and
// going from page to page does not blink. Main thread only; the reads run on threads of their
// own and report back through the main thread.
class VolumeFigures : public QObject {
    Q_OBJECT
public:
    struct Figures {
        QString name;
        Volumes::Capacity capacity;
    };

    using Lister = std::function<QStringList()>;

    // Reads the volumes with `list` and their capacities with `capacity`; empty functions read
    // the system's own. Both are called on the reading threads.
    explicit VolumeFigures(Lister list = {}, Volumes::CapacityReader capacity = {}, QObject* parent = nullptr);

    // The one every page shares: a volume that does not answer ties up one thread, however
    // often pages are drawn.
    static VolumeFigures& shared();

    // Starts a read of the volume list unless one is under way already; `listRead` tells.
    void readList();
    // Starts a read of the volume's name and capacities unless one is under way already;
    // `figuresRead` tells.
    void readVolume(const QString& mountPoint);
    // The last answer read for the volume, if any.
    std::optional<Figures> lastKnown(const QString& mountPoint) const;

Q_SIGNALS:
    void listRead(const QStringList& mountPoints);
    void figuresRead(const QString& mountPoint);

private:
    const Lister m_list;
    const Volumes::CapacityReader m_capacity;
    bool m_listing = false;
    QSet<QString> m_reading;
    QHash<QString, Figures> m_lastKnown;
};
