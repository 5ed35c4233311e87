#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenuBar;
class QWidget;
class TarrowState;

// The menu commands of every window: new window and new tab; undo; cut, copy, paste and select
// all; the view modes; and the platform's own close-window, quit and window-tab entries. The actions exist
// once for the whole application, so their shortcuts work whichever window is in front. The
// editing commands first go to a focused text field and act on the active browser window only
// when no text field takes them. Opening windows and quitting are asked of whoever owns the
// windows and the application, through the signals.
class MenuCommands : public QObject {
    Q_OBJECT
public:
    enum class Edit { undo, cut, copy, paste, selectAll };

    static MenuCommands& shared();

    // Fills a window's menu bar with the "Arquivo", "Editar", "Exibir" and "Janela" menus.
    void fill(QMenuBar* bar);
    // How the commands find the model they act on: the window registry's active one, which it
    // gives when it starts. None given, the commands that need a window do nothing.
    void setActiveState(std::function<TarrowState*()> active) { m_activeState = std::move(active); }
    // How many top-level browser windows are open, for the window entries; the registry gives it.
    void setTopLevelWindowCount(std::function<int()> count) { m_topLevelWindowCount = std::move(count); }

    QAction* newTabAction() const { return m_newTab; }
    QAction* closeWindowAction() const { return m_closeWindow; }
    QAction* undoAction() const { return m_undo; }
    QAction* copyAction() const { return m_copy; }
    QAction* selectAllAction() const { return m_selectAll; }
    const QList<QAction*>& viewModeActions() const { return m_viewModes; }
    QAction* moveTabToNewWindowAction() const { return m_moveTabToNewWindow; }
    QAction* mergeAllWindowsAction() const { return m_mergeAllWindows; }

Q_SIGNALS:
    void newWindowRequested();
    void newTabRequested();
    void quitRequested();
    // The key window's current tab is to go to a window of its own.
    void moveTabToNewWindowRequested();
    void mergeAllWindowsRequested();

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
    QAction* m_moveTabToNewWindow = nullptr;
    QAction* m_mergeAllWindows = nullptr;
    std::function<TarrowState*()> m_activeState;
    std::function<int()> m_topLevelWindowCount;

    // While a menu is open it holds the focus; the field that had it before is the one a
    // command chosen from the menu is meant for.
    QPointer<QWidget> m_focusBeforeMenu;
};
