#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QMenu;
class TarrowState;

// One row of the home page's "Recentes" list: the file's icon and name, and the name of the
// folder holding it. A double click opens the file; a single click does nothing.
class RecentRow : public QWidget {
    Q_OBJECT
public:
    RecentRow(const QString& path, TarrowState* state, QWidget* parent = nullptr);

    const QString& path() const { return m_path; }
    bool hovering() const { return m_hovering; }

    // "Abrir", then "Abrir no Finder" (this window goes to the file's folder and selects it).
    void fillMenu(QMenu& menu);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString m_path;
    QString m_name;
    QString m_folderName;
    QPointer<TarrowState> m_state;
    bool m_hovering = false;
};
