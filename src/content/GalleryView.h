#pragma once

#include "GalleryPhoto.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class GalleryGrid;
class GalleryModel;
class QLabel;
class QMenu;
class QSlider;
class TarrowState;

// The page of the gallery: the photos and videos of its model by month, newest first, and a
// bar with their count and the tile-size slider ("Tarrow.gallerySize", shared by every
// gallery page). Clicks select in the window's selection; the menu acts on the photos
// directly, since the window lists no items here. The photos are gathered when the page
// first comes on screen and again at every change of files.
class GalleryView : public QWidget {
    Q_OBJECT
public:
    explicit GalleryView(TarrowState* state, QWidget* parent = nullptr);

    GalleryModel* model() const { return m_model; }
    GalleryGrid* grid() const { return m_grid; }
    QSlider* sizeSlider() const { return m_slider; }
    QString shownCount() const;
    // Whether "Carregando…" or the empty text lies over the photos.
    bool showsLoading() const;
    bool showsEmptyText() const;

    // The bar's count: empty while loading, else "1 item" or "N itens".
    static QString countText(bool loading, int count);

    // A click on a photo: Ctrl toggles it in the selection; otherwise (Shift included) it
    // becomes the only selected photo.
    void select(const GalleryPhoto& photo, Qt::KeyboardModifiers modifiers);
    // What the menu of `photo` acts on: the whole selection when the photo is part of it,
    // else the photo alone.
    QStringList menuTargets(const GalleryPhoto& photo) const;
    void fillMenu(QMenu& menu, const GalleryPhoto& photo);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateOverlay();
    void applyTileSize(int size);

    QPointer<TarrowState> m_state;
    GalleryModel* m_model;
    GalleryGrid* m_grid;
    QSlider* m_slider;
    QLabel* m_count;
    QWidget* m_loading;
    QLabel* m_emptyText;
    bool m_loadAsked = false;
};
