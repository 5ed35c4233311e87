#pragma once

#include <QWidget>

class CardGridLayout;

// The home page's grid of pinned folder cards. Where no card takes a drop, the grid itself
// takes dropped folders as new pins at the end of the list, without any highlight.
class PinnedGrid : public QWidget {
    Q_OBJECT
public:
    explicit PinnedGrid(QWidget* parent = nullptr);

    CardGridLayout* grid() const { return m_grid; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CardGridLayout* m_grid;
};
