/*
 * Owns one set of application-wide actions shared by every window's menu bar. fill adds them to a
 * bar and, as each menu opens, adjusts text or enabled state for that bar's window. Edit actions
 * go first to the focused text field, or the one focused before the Edit menu opened. Failing
 * that, they go to the TarrowState returned by the m_activeState callback. Window and application
 * commands are passed on as signals; closing is handled here.
 */
#include "MenuCommands.h"

#include "PlatformText.h"
#include "TabbedWindow.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "model/TarrowUndo.h"
#include "model/ViewMode.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace {

// The text classes share these five slots without sharing a base class that has them.
template <typename Field>
bool applyToField(Field* field, MenuCommands::Edit command)
{
    switch (command) {
    case MenuCommands::Edit::undo: field->undo(); break;
    case MenuCommands::Edit::cut: field->cut(); break;
    case MenuCommands::Edit::copy: field->copy(); break;
    case MenuCommands::Edit::paste: field->paste(); break;
    case MenuCommands::Edit::selectAll: field->selectAll(); break;
    }
    // Always true: once a text field has focus, the command is the field's, even when it has
    // nothing to undo or paste.
    return true;
}

} // namespace

MenuCommands& MenuCommands::shared()
{
    // Allocated once and never freed, so the actions outlive every menu bar that holds them.
    static MenuCommands* commands = new MenuCommands;
    return *commands;
}

MenuCommands::MenuCommands()
{
    // Window and application commands only re-emit as signals; whatever connects to them does the
    // work.
    m_newWindow = makeAction(Lang::text(QStringLiteral("Nova janela")), QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_newWindow, &QAction::triggered, this, &MenuCommands::newWindowRequested);
    m_newTab = makeAction(Lang::text(QStringLiteral("Nova aba")), QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(m_newTab, &QAction::triggered, this, &MenuCommands::newTabRequested);
    m_closeWindow = makeAction(PlatformText::text(QStringLiteral("Fechar janela")), QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(m_closeWindow, &QAction::triggered, this, &MenuCommands::closeWindow);
    m_quit = makeAction(PlatformText::text(QStringLiteral("Sair")), QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit, &QAction::triggered, this, &MenuCommands::quitRequested);

    m_undo = makeAction(Lang::text(QStringLiteral("Desfazer")), QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(m_undo, &QAction::triggered, this, [this] { edit(Edit::undo); });
    m_cut = makeAction(Lang::text(QStringLiteral("Recortar")), QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(m_cut, &QAction::triggered, this, [this] { edit(Edit::cut); });
    m_copy = makeAction(Lang::text(QStringLiteral("Copiar")), QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(m_copy, &QAction::triggered, this, [this] { edit(Edit::copy); });
    m_paste = makeAction(Lang::text(QStringLiteral("Colar")), QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(m_paste, &QAction::triggered, this, [this] { edit(Edit::paste); });
    m_selectAll = makeAction(Lang::text(QStringLiteral("Selecionar tudo")), QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(m_selectAll, &QAction::triggered, this, [this] { edit(Edit::selectAll); });

    // One action per view mode, each capturing its mode and applied to whichever state is active
    // when it is triggered.
    for (const ViewMode mode : ViewMode::allCases()) {
        QAction* action = makeAction(mode.title(), QKeySequence());
        connect(action, &QAction::triggered, this, [this, mode] {
            if (TarrowState* state = activeState())
                state->setViewMode(mode);
        });
        m_viewModes.append(action);
    }

    // These two carry no shortcut and are enabled per window each time the Window menu opens.
    m_moveTabToNewWindow = makeAction(PlatformText::text(QStringLiteral("Mover aba para nova janela")), QKeySequence());
    connect(m_moveTabToNewWindow, &QAction::triggered, this, &MenuCommands::moveTabToNewWindowRequested);
    m_mergeAllWindows = makeAction(PlatformText::text(QStringLiteral("Mesclar todas as janelas")), QKeySequence());
    connect(m_mergeAllWindows, &QAction::triggered, this, &MenuCommands::mergeAllWindowsRequested);
}

QAction* MenuCommands::makeAction(const QString& text, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, this);
    action->setShortcut(shortcut);
    // The commands must also work while a properties window or a progress panel is in front.
    action->setShortcutContext(Qt::ApplicationShortcut);
    return action;
}

void MenuCommands::fill(QMenuBar* bar)
{
    QMenu* file = bar->addMenu(PlatformText::text(QStringLiteral("Arquivo")));
    // The actions are shared by every window; the entry names what it closes in this one.
    connect(file, &QMenu::aboutToShow, this, [this, bar] {
        // bar->window() is the window this bar sits in, so each File menu reads its own window's
        // tab count just before showing.
        auto* host = qobject_cast<TabbedWindow*>(bar->window());
        const bool severalTabs = host && host->tabs().size() > 1;
        m_closeWindow->setText(PlatformText::text(severalTabs ? QStringLiteral("Fechar aba") : QStringLiteral("Fechar janela")));
    });
    file->addAction(m_newWindow);
    file->addAction(m_newTab);
    file->addSeparator();
    file->addAction(m_closeWindow);
    file->addSeparator();
    file->addAction(m_quit);

    QMenu* editMenu = bar->addMenu(PlatformText::text(QStringLiteral("Editar")));
    editMenu->addAction(m_undo);
    editMenu->addSeparator();
    editMenu->addAction(m_cut);
    editMenu->addAction(m_copy);
    editMenu->addAction(m_paste);
    editMenu->addSeparator();
    editMenu->addAction(m_selectAll);
    // While the menu is open, the focus widget may be none or the menu itself; the field focused
    // before it is kept so the entry still reaches that field.
    connect(editMenu, &QMenu::aboutToShow, this, [this] { m_focusBeforeMenu = QApplication::focusWidget(); });
    // The chosen entry runs right after the menu hides; forget the field only after that.
    connect(editMenu, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] { m_focusBeforeMenu = nullptr; });
    });

    QMenu* view = bar->addMenu(PlatformText::text(QStringLiteral("Exibir")));
    view->addActions(m_viewModes);

    QMenu* window = bar->addMenu(PlatformText::text(QStringLiteral("Janela")));
    window->addAction(m_moveTabToNewWindow);
    window->addAction(m_mergeAllWindows);
    // Shared by every window, the entries are enabled for the window whose menu opens.
    connect(window, &QMenu::aboutToShow, this, [this, bar] {
        auto* host = qobject_cast<TabbedWindow*>(bar->window());
        m_moveTabToNewWindow->setEnabled(host && host->tabs().size() > 1);
        // When m_topLevelWindowCount is unset, merging stays disabled.
        m_mergeAllWindows->setEnabled(m_topLevelWindowCount && m_topLevelWindowCount() > 1);
    });
}

void MenuCommands::edit(Edit command)
{
    // A text field takes the command first; the browser state gets it only when no field had
    // focus.
    if (textFieldTakes(command))
        return;
    TarrowState* state = activeState();
    if (!state)
        return;
    switch (command) {
    case Edit::undo: {
        // The callbacks hold a QPointer, so a failure reported after the window is gone is dropped
        // rather than set on a deleted state.
        const QPointer<TarrowState> window(state);
        const auto report = [window](const QString& failure) {
            if (window)
                window->setMessage(failure);
        };
        // Both callbacks route a failure text to the same report; the first receives it as an
        // optional and does nothing when it is empty.
        TarrowUndo::undo(
            [report](const std::optional<QString>& failure) {
                if (failure)
                    report(*failure);
            },
            report);
        break;
    }
    case Edit::cut:
        // The flag is true for cut and false for copy; both share one call.
        state->copySelection(true);
        break;
    case Edit::copy:
        state->copySelection(false);
        break;
    case Edit::paste:
        state->paste();
        break;
    case Edit::selectAll:
        state->selectAll();
        break;
    }
}

bool MenuCommands::textFieldTakes(Edit command)
{
    QWidget* focused = QApplication::focusWidget();
    // When the menu or nothing holds focus, the remembered field stands in: choosing Copy from the
    // Edit menu while a line edit had focus copies from that line edit.
    if ((!focused || qobject_cast<QMenu*>(focused)) && m_focusBeforeMenu)
        focused = m_focusBeforeMenu;
    if (auto* line = qobject_cast<QLineEdit*>(focused))
        return applyToField(line, command);
    if (auto* text = qobject_cast<QTextEdit*>(focused))
        return applyToField(text, command);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focused))
        return applyToField(plain, command);
    return false;
}

TarrowState* MenuCommands::activeState() const
{
    // With no callback set there is no active state, so every browser edit command does nothing.
    return m_activeState ? m_activeState() : nullptr;
}

void MenuCommands::closeWindow()
{
    QWidget* front = QApplication::activeWindow();
    // A tabbed window closes only its current tab here; what closing its last tab does is left to
    // closeTab.
    if (auto* host = qobject_cast<TabbedWindow*>(front)) {
        host->closeTab(host->currentTab());
        return;
    }
    // Any other active window, such as a properties window, is closed whole; when no window is
    // active, nothing happens.
    if (front)
        front->close();
}
