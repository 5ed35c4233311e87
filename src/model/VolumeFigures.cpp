/*
 * Runs the volume-list and per-volume reads on the may-hang queue and posts each answer back to
 * the main thread, where the busy flags are cleared and the last known figures kept. m_listing and
 * m_reading stop a second read of the same thing from starting while one is out, so a stuck volume
 * holds one thread at most.
 */
#include "VolumeFigures.h"

#include "Places.h"
#include "platform/Queues.h"
#include "platform/VolumeAdmission.h"

#include <QPointer>

VolumeFigures::VolumeFigures(Lister list, Volumes::CapacityReader capacity, QObject* parent)
    : QObject(parent)
    , m_list(list ? std::move(list) : Lister(&Volumes::mounted))
    , m_capacity(capacity ? std::move(capacity) : Volumes::CapacityReader(&Volumes::capacity))
{
}

VolumeFigures& VolumeFigures::shared()
{
    static auto* figures = new VolumeFigures;
    return *figures;
}

void VolumeFigures::readList()
{
    if (m_listing)
        return;
    m_listing = true;
    const QPointer<QObject> self(this);
    // The lister is captured by copy so the worker thread never reads the object itself.
    Queues::mayHang().start([self, list = m_list] {
        const QStringList mountPoints = list();
        Queues::onMain(self, [self, mountPoints] {
            auto* figures = static_cast<VolumeFigures*>(self.data());
            figures->m_listing = false;
            Q_EMIT figures->listRead(mountPoints);
        });
    });
}

void VolumeFigures::readVolume(const QString& mountPoint)
{
    if (m_reading.contains(mountPoint))
        return;
    m_reading.insert(mountPoint);
    const QPointer<QObject> self(this);
    Queues::mayHang().start([self, mountPoint, capacity = m_capacity] {
        // Both reads ask the file system and may block; neither touches the object. A volume
        // with a read stuck keeps its last known figures.
        const VolumeAdmission admission(mountPoint, &Queues::mayHang());
        // When not admitted, only the busy mark is dropped, so a later call may try again and the
        // last known figures stay.
        if (!admission.admitted()) {
            Queues::onMain(self, [self, mountPoint] {
                static_cast<VolumeFigures*>(self.data())->m_reading.remove(mountPoint);
            });
            return;
        }
        Figures read{Places::volumeName(mountPoint), capacity(mountPoint)};
        Queues::onMain(self, [self, mountPoint, read] {
            auto* figures = static_cast<VolumeFigures*>(self.data());
            figures->m_reading.remove(mountPoint);
            // A newer answer replaces the volume's earlier one.
            figures->m_lastKnown.insert(mountPoint, read);
            Q_EMIT figures->figuresRead(mountPoint);
        });
    });
}

std::optional<VolumeFigures::Figures> VolumeFigures::lastKnown(const QString& mountPoint) const
{
    const auto known = m_lastKnown.constFind(mountPoint);
    if (known == m_lastKnown.cend())
        return std::nullopt;
    return *known;
}
