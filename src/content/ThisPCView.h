#pragma once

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
// window's state publishes a change; the volumes, their names and their capacities are read
// off the main thread, so a volume that does not answer cannot freeze the window.
class ThisPCView : public QScrollArea {
    Q_OBJECT
public:
    explicit ThisPCView(TarrowState* state, QWidget* parent = nullptr);
    ~ThisPCView() override;

    QList<FolderCard*> folderCards() const;
    QList<DriveCard*> driveCards() const;

    // Reads the folders now and the volumes in the background.
    void refresh();

private:
    void showFolders();
    void showVolumes(const QStringList& mountPoints);
    void showFigures(const QString& mountPoint);
    // Starts a read of the volume's name and capacities unless one is under way already.
    static void readVolume(const QString& mountPoint);

    QPointer<TarrowState> m_state;
    CardGridLayout* m_folders;
    CardGridLayout* m_drives;
    QTimer* m_refresh;
};
