#pragma once

#include "PageCard.h"

#include <QString>

#include <functional>

class QMenu;
class QMimeData;

// The card of one folder on the home page and the page of this computer: its icon, its name
// and "Armazenado localmente". A card has no menu, drag or drop until its page gives it one.
class FolderCard : public PageCard {
    Q_OBJECT
public:
    // Takes files dropped on the card; true accepts the drop. Called inside the drop event,
    // so the data may be read at once.
    using DropHandler = std::function<bool(const QMimeData& data)>;
    using MenuFiller = std::function<void(QMenu& menu)>;

    FolderCard(const QString& path, std::function<void()> action, QWidget* parent = nullptr);

    const QString& path() const { return m_path; }

    void setMenuFiller(MenuFiller filler) { m_menuFiller = std::move(filler); }
    // Dragging the card carries the folder's file URL.
    void setDraggable(bool draggable) { m_draggable = draggable; }
    void setDropHandler(DropHandler handler);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString m_path;
    QString m_name;
    MenuFiller m_menuFiller;
    DropHandler m_dropHandler;
    bool m_draggable = false;
};
