#pragma once

#include <QLayout>
#include <QList>

// The card grids of the home page and the page of this computer: as many columns as fit, each
// at least `minColumnWidth` wide (and never narrower than a card's own minimum) and sharing the
// rest of the width, `spacing` apart both ways; every card fills its cell's width at its own
// preferred height.
class CardGridLayout : public QLayout {
    Q_OBJECT
public:
    CardGridLayout(int minColumnWidth, int spacing, QWidget* parent = nullptr);
    ~CardGridLayout() override;

    // How many columns fit into `width`; at least one.
    static int columnsFor(int width, int minColumnWidth, int spacing);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect& rect) override;

private:
    // The narrowest a column may be.
    int columnFloor() const;
    // Places the items in `rect` (when `apply`) and gives the height they take.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_minColumnWidth;
    int m_spacing;
};
