#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>

class FolderCard;
class PinnedGrid;
class QLabel;
class QMenu;
class QVBoxLayout;
class RecentFiles;
class RecentRow;
class TarrowState;

// The page of the home place: the pinned folders ("Acesso rápido") as a grid of cards, and the
// recently used files ("Recentes"). The grid is rebuilt on every change of the pinned list;
// the recent files are asked for once, when the page first comes on screen.
class HomeView : public QScrollArea {
    Q_OBJECT
public:
    explicit HomeView(TarrowState* state, QWidget* parent = nullptr);

    RecentFiles* recents() const { return m_recents; }
    // Raised on every change of the pinned list; the grid's generation.
    int pinsVersion() const { return m_pinsVersion; }
    PinnedGrid* pinnedGrid() const { return m_grid; }
    QList<FolderCard*> cards() const;
    QList<RecentRow*> recentRows() const;
    // Whether "Nenhum arquivo recente ainda." is shown.
    bool showsNoRecents() const;

    // The menu of a pinned card: "Abrir em nova janela", then "Desafixar do Acesso rápido".
    void fillCardMenu(QMenu& menu, const QString& path);

Q_SIGNALS:
    // "Abrir em nova janela" chosen on a pinned card.
    void openInNewWindowRequested(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildGrid();
    void rebuildRecents();

    QPointer<TarrowState> m_state;
    RecentFiles* m_recents;
    int m_pinsVersion = 0;
    bool m_recentsAsked = false;
    PinnedGrid* m_grid;
    QWidget* m_recentList;
    QVBoxLayout* m_recentLayout;
};
