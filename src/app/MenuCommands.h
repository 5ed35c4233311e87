#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenuBar;
class QWidget;
class TarrowState;

// The menu commands of every window: new window and new tab; undo; cut, copy, paste and select
// all; the view modes; and the platform's own close-window and quit entries. The actions exist
// once for the whole application, so their shortcuts work whichever window is in front. The
// editing commands first go to a focused text field and act on the active browser window only
// when no text field takes them. Opening windows and quitting are asked of whoever owns the
// windows and the application, through the signals.
class MenuCommands : public QObject {
    Q_OBJECT
public:
    enum class Edit { undo, cut, copy, paste, selectAll };

    static MenuCommands& shared();

    // Fills a window's menu bar with the "Arquivo", "Editar" and "Exibir" menus.
    void fill(QMenuBar* bar);
    // How the commands find the model they act on: the window registry's active one, which it
    // gives when it starts. None given, the commands that need a window do nothing.
    void setActiveState(std::function<TarrowState*()> active) { m_activeState = std::move(active); }

    QAction* newTabAction() const { return m_newTab; }
    QAction* closeWindowAction() const { return m_closeWindow; }
    QAction* undoAction() const { return m_undo; }
    QAction* copyAction() const { return m_copy; }
    QAction* selectAllAction() const { return m_selectAll; }
    const QList<QAction*>& viewModeActions() const { return m_viewModes; }

Q_SIGNALS:
    void newWindowRequested();
    void newTabRequested();
    void quitRequested();

private:
    MenuCommands();
    QAction* makeAction(const QString& text, const QKeySequence& shortcut);
    void edit(Edit command);
    bool textFieldTakes(Edit command);
    void undo();
    void closeWindow();
    TarrowState* activeState() const;

    QAction* m_newWindow = nullptr;
    QAction* m_newTab = nullptr;
    QAction* m_closeWindow = nullptr;
    QAction* m_quit = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_cut = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_selectAll = nullptr;
    QList<QAction*> m_viewModes;
    std::function<TarrowState*()> m_activeState;

    // While a menu is open it holds the focus; the field that had it before is the one a
    // command chosen from the menu is meant for.
    QPointer<QWidget> m_focusBeforeMenu;
};
