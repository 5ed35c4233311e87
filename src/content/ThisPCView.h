#pragma once

#include "model/VolumeFigures.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

class CardGridLayout;
class DriveCard;
class FolderCard;
class QTimer;
class TarrowState;

// The page of this computer: the standard folders ("Pastas") as folder cards and the mounted
// volumes ("Dispositivos e unidades") as drive cards. Everything is read anew whenever the
// window's state publishes a change; the volumes, their names and their capacities come from
// `volumes`, which reads them off the main thread.
class ThisPCView : public QScrollArea {
    Q_OBJECT
public:
    ThisPCView(TarrowState* state, QWidget* parent = nullptr, VolumeFigures& volumes = VolumeFigures::shared());

    QList<FolderCard*> folderCards() const;
    QList<DriveCard*> driveCards() const;

    // Reads the folders now and the volumes in the background.
    void refresh();

private:
    void showFolders();
    void showVolumes(const QStringList& mountPoints);
    void showFigures(const QString& mountPoint);

    QPointer<TarrowState> m_state;
    VolumeFigures& m_volumes;
    CardGridLayout* m_folders;
    CardGridLayout* m_drives;
    QTimer* m_refresh;
};
