#pragma once

#include <QWidget>

// The thin upright line between groups of the command bar.
class BarDivider : public QWidget {
    Q_OBJECT
public:
    explicit BarDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
