#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

// The clickable card of the home page and the page of this computer: a rounded rectangle
// whose whole area, empty space included, takes the pointer; it darkens while hovered and a
// single click runs its action. Subclasses paint what lies on it.
class PageCard : public QWidget {
    Q_OBJECT
public:
    PageCard(std::function<void()> action, QWidget* parent);

    bool hovering() const { return m_hovering; }
    // Runs the card's action, as a single click does.
    void trigger();

protected:
    // The content's rectangle, inside the card's inset.
    QRect contentRect() const;
    void setInset(int inset) { m_inset = inset; }
    int inset() const { return m_inset; }

    // Paints the card's background; subclasses paint over it.
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A press that turned into a drag is no click.
    void cancelClick() { m_pressed = false; }
    bool pressed() const { return m_pressed; }
    QPoint pressPosition() const { return m_pressPosition; }

private:
    std::function<void()> m_action;
    bool m_hovering = false;
    bool m_pressed = false;
    QPoint m_pressPosition;
    int m_inset = 12;
};
