/*
 * Builds the row of commands above a place's content: menu buttons for new items, sort, view and
 * more; icon buttons acting on the selection; and a preview toggle. Each action calls into a
 * TarrowState through a closure holding a QPointer, so nothing runs once the state is gone. The
 * menus are refilled from the state each time they are about to show. showState refreshes titles,
 * tooltips and enabled flags on the state's change signals, then fitTitles hides titles until the
 * row fits. sortField, comparator and their setters map between menu positions 0–3 and
 * SortComparator values.
 */
#include "CommandBar.h"

#include "BarDivider.h"
#include "CommandIcon.h"
#include "PickerMenuStyle.h"
#include "SymbolButton.h"

#include "look/PlatformColours.h"
#include "look/SymbolImage.h"
#include "model/Lang.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

SymbolButton::Look menuLook(bool indicator)
{
    // Only the more button passes indicator as false.
    SymbolButton::Look look;
    look.frame = QSize(0, 30);
    look.symbolPixels = 14;
    look.titlePixels = 13;
    look.padding = 8;
    look.disabledOpacity = 0.45;
    look.indicator = indicator;
    return look;
}

SymbolButton::Look previewLook()
{
    SymbolButton::Look look;
    // 13-pixel text padded by 5 above and below, 8 left and right.
    look.frame = QSize(0, 26);
    look.symbolPixels = 14;
    look.titlePixels = 13;
    look.padding = 8;
    look.onFill = 0.1;
    look.hoverFill = 0;
    return look;
}

// With InstantPopup a press opens the menu at once; the button has no separate click action.
SymbolButton* menuButton(const QString& symbol, const QString& title, bool indicator, QMenu* menu, QWidget* parent)
{
    auto* button = new SymbolButton(symbol, title, menuLook(indicator), parent);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

// Menu icons are tinted with the widget palette's primary colour.
QIcon menuSymbol(const QString& name, const QWidget* widget)
{
    return symbolImage(name, PlatformColours::primary(widget->palette()));
}

} // namespace

CommandBar::CommandBar(TarrowState* state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    const QPointer<TarrowState> model = state;
    // Wraps an operation on the state in a slot that checks the QPointer first. It is a generic
    // lambda, so each operation keeps its own lambda type.
    const auto call = [model](auto operation) {
        return [model, operation] {
            if (model)
                operation(*model);
        };
    };

    m_newMenu = new QMenu(this);
    m_shareMenu = new QMenu(this);
    m_sortMenu = new QMenu(this);
    m_viewMenu = new QMenu(this);
    auto* pickerStyle = new PickerMenuStyle;
    // QWidget::setStyle does not take ownership, so the style is parented to the menu and ends
    // with it.
    pickerStyle->setParent(m_viewMenu);
    m_viewMenu->setStyle(pickerStyle);
    m_moreMenu = new QMenu(this);
    // Each menu is filled just before it shows, so it reflects the state at that moment.
    connect(m_newMenu, &QMenu::aboutToShow, this, &CommandBar::fillNewMenu);
    connect(m_shareMenu, &QMenu::aboutToShow, this, &CommandBar::fillShareMenu);
    connect(m_sortMenu, &QMenu::aboutToShow, this, &CommandBar::fillSortMenu);
    connect(m_viewMenu, &QMenu::aboutToShow, this, &CommandBar::fillViewMenu);
    connect(m_moreMenu, &QMenu::aboutToShow, this, &CommandBar::fillMoreMenu);

    m_new = menuButton(u"plus.circle.fill"_s, QString(), true, m_newMenu, this);
    // The flag passed to copySelection is what tells cut (true) from copy (false).
    m_cut = new CommandIcon(u"scissors"_s, QString(), call([](TarrowState& s) { s.copySelection(true); }), this);
    m_copy = new CommandIcon(u"doc.on.doc"_s, QString(), call([](TarrowState& s) { s.copySelection(false); }), this);
    m_paste = new CommandIcon(u"doc.on.clipboard"_s, QString(), call([](TarrowState& s) { s.paste(); }), this);
    m_rename = new CommandIcon(u"character.cursor.ibeam"_s, QString(), call([](TarrowState& s) { s.startRename(); }), this);
    // Its own action does nothing; with InstantPopup a press only opens the share menu.
    m_share = new CommandIcon(u"square.and.arrow.up"_s, QString(), [] {}, this);
    m_share->setMenu(m_shareMenu);
    m_share->setPopupMode(QToolButton::InstantPopup);
    m_share->setHoverFill(0);
    m_delete = new CommandIcon(u"trash"_s, QString(), call([](TarrowState& s) { s.deleteSelection(false); }), this);
    m_sort = menuButton(u"arrow.up.arrow.down"_s, QString(), true, m_sortMenu, this);
    m_view = menuButton(viewModeSymbol(state->viewMode()), QString(), true, m_viewMenu, this);
    m_more = menuButton(u"ellipsis"_s, QString(), false, m_moreMenu, this);
    m_preview = new SymbolButton(u"sidebar.right"_s, QString(), previewLook(), this);
    connect(m_preview, &QToolButton::clicked, this, call([](TarrowState& s) { s.setShowPreview(!s.showPreview()); }));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(2);
    row->addWidget(m_new);
    row->addWidget(new BarDivider(this));
    for (QWidget* button : {m_cut, m_copy, m_paste, m_rename, m_share, m_delete})
        row->addWidget(button);
    row->addWidget(new BarDivider(this));
    row->addWidget(m_sort);
    row->addWidget(m_view);
    row->addWidget(new BarDivider(this));
    row->addWidget(m_more);
    row->addStretch(1);
    row->addWidget(m_preview);

    // Any of these four signals refreshes the whole bar.
    for (auto signal : {&TarrowState::placeChanged, &TarrowState::selectionChanged, &TarrowState::viewModeChanged,
                        &TarrowState::showPreviewChanged})
        connect(state, signal, this, &CommandBar::showState);
    showState();
}

// Only the first comparator counts, and an empty order reads as name (0). The positions match
// fieldTitles in fillSortMenu: 0 name, 1 modified, 2 kind, 3 size.
int CommandBar::sortField(const SortOrder& order)
{
    if (order.isEmpty())
        return 0;
    switch (order.first().field) {
    case SortComparator::Field::modified:
        return 1;
    case SortComparator::Field::kind:
        return 2;
    case SortComparator::Field::size:
        return 3;
    case SortComparator::Field::name:
        break;
    }
    // Reached for name and for any field value the switch does not list.
    return 0;
}

bool CommandBar::sortAscending(const SortOrder& order)
{
    // An empty order counts as ascending.
    return order.isEmpty() || order.first().ascending;
}

void CommandBar::setSortField(TarrowState& state, int field)
{
    // Replaces the whole order with one comparator that keeps the current direction. Any further
    // comparators are dropped.
    state.setSortOrder({comparator(field, sortAscending(state.sortOrder()))});
}

void CommandBar::setSortAscending(TarrowState& state, bool ascending)
{
    // Same as setSortField, but it keeps the field and sets the direction.
    state.setSortOrder({comparator(sortField(state.sortOrder()), ascending)});
}

// Any number outside 1–3 gives name. Example: comparator(3, false) sorts by size, descending, with
// localizedStandard comparison.
SortComparator CommandBar::comparator(int field, bool ascending)
{
    SortComparator result;
    switch (field) {
    case 1:
        result.field = SortComparator::Field::modified;
        break;
    case 2:
        result.field = SortComparator::Field::kind;
        break;
    case 3:
        result.field = SortComparator::Field::size;
        break;
    default:
        result.field = SortComparator::Field::name;
        break;
    }
    result.ascending = ascending;
    result.comparison = SortComparator::Comparison::localizedStandard;
    return result;
}

bool CommandBar::folderFlag() const
{
    // False once the state is gone, like selectionFlag.
    return m_state && m_state->place().isFolder();
}

bool CommandBar::selectionFlag() const
{
    return m_state && !m_state->selection().isEmpty();
}

void CommandBar::showState()
{
    if (!m_state)
        return;
    const bool folder = folderFlag();
    const bool selection = selectionFlag();
    m_new->setTitle(Lang::text(u"Novo"_s));
    m_new->setEnabled(folder);
    m_cut->setToolTip(Lang::text(u"Recortar"_s));
    m_cut->setEnabled(selection);
    m_copy->setToolTip(Lang::text(u"Copiar"_s));
    m_copy->setEnabled(selection);
    m_paste->setToolTip(Lang::text(u"Colar"_s));
    // The pasteboard is not consulted: pasting nothing does nothing.
    m_paste->setEnabled(folder);
    m_rename->setToolTip(Lang::text(u"Renomear"_s));
    // Rename needs exactly one selected item.
    m_rename->setEnabled(m_state->selection().size() == 1);
    m_share->setToolTip(Lang::text(u"Compartilhar"_s));
    m_share->setEnabled(selection);
    m_delete->setToolTip(Lang::text(u"Excluir"_s));
    m_delete->setEnabled(selection);
    m_sort->setTitle(Lang::text(u"Classificar"_s));
    m_sort->setEnabled(folder);
    m_view->setTitle(Lang::text(u"Exibir"_s));
    // The view button's symbol follows the current view mode.
    m_view->setSymbol(viewModeSymbol(m_state->viewMode()));
    m_more->setToolTip(Lang::text(u"Mais opções"_s));
    m_preview->setTitle(Lang::text(u"Visualização"_s));
    m_preview->setToolTip(Lang::text(u"Painel de visualização"_s));
    m_preview->setOn(m_state->showPreview());
    // Titles may have changed width, so the row is fitted again.
    fitTitles();
}

void CommandBar::fitTitles()
{
    // Titles are first all shown, then dropped one at a time (preview, view, sort, new) until the
    // row's hint fits the width. Example: if the full row is 40 px too wide and the preview title
    // is wider than 40 px, only the preview loses its title.
    const QList<SymbolButton*> givingWay{m_preview, m_view, m_sort, m_new};
    for (SymbolButton* button : givingWay)
        button->setTitleShown(true);
    for (SymbolButton* button : givingWay) {
        // A button's new size reaches the row's cached hint only while the bar is shown.
        layout()->invalidate();
        if (layout()->sizeHint().width() <= width())
            break;
        button->setTitleShown(false);
    }
}

QSize CommandBar::minimumSizeHint() const
{
    int titles = 0;
    // Subtracts each of the four buttons' titleWidth from the row's current size hint.
    for (const SymbolButton* button : {m_preview, m_view, m_sort, m_new})
        titles += button->titleWidth();
    const QSize row = layout()->sizeHint();
    return QSize(row.width() - titles, row.height());
}

void CommandBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width can let titles come back or force more of them off.
    fitTitles();
}

void CommandBar::fillNewMenu()
{
    // Cleared first so each opening does not add entries again. The other fill methods do the
    // same.
    m_newMenu->clear();
    const QPointer<TarrowState> state = m_state;
    connect(m_newMenu->addAction(menuSymbol(u"folder.badge.plus"_s, this), Lang::text(u"Pasta"_s)), &QAction::triggered,
            this, [state] {
                if (state)
                    state->newFolder();
            });
    connect(m_newMenu->addAction(menuSymbol(u"doc.text"_s, this), Lang::text(u"Documento de texto"_s)),
            &QAction::triggered, this, [state] {
                if (state)
                    state->newTextFile();
            });
}

// The applications that open every selected item, each launched once with all of them.
void CommandBar::fillShareMenu()
{
    m_shareMenu->clear();
    if (!m_state)
        return;
    // Items are walked in the state's order, so paths follow the listing. types keeps each content
    // type once.
    QStringList paths;
    QStringList types;
    const QSet<QString>& selection = m_state->selection();
    for (const FileItem& item : m_state->items()) {
        if (!selection.contains(item.id))
            continue;
        paths.append(item.id);
        const QString type = Workspace::contentType(Paths::fileName(item.id), item.isFolder);
        if (!types.contains(type))
            types.append(type);
    }
    for (const Workspace::Application& application : Workspace::applicationsForAll(types)) {
        QAction* action = m_shareMenu->addAction(application.icon, application.name);
        // paths is copied into the slot, so a later change of selection does not change what this
        // entry opens.
        connect(action, &QAction::triggered, this, [paths, id = application.id] { Workspace::open(paths, id); });
    }
}

void CommandBar::fillSortMenu()
{
    m_sortMenu->clear();
    if (!m_state)
        return;
    const QPointer<TarrowState> state = m_state;
    m_sortMenu->addSection(Lang::text(u"Classificar"_s));
    // The group makes the four fields exclusive; a second group does the same for the two
    // directions.
    auto* fields = new QActionGroup(m_sortMenu);
    const QStringList fieldTitles{Lang::text(u"Nome"_s), Lang::text(u"Data de modificação"_s), Lang::text(u"Tipo"_s),
                                  Lang::text(u"Tamanho"_s)};
    const int currentField = sortField(m_state->sortOrder());
    for (int field = 0; field < fieldTitles.size(); ++field) {
        QAction* action = m_sortMenu->addAction(fieldTitles.at(field));
        action->setCheckable(true);
        action->setChecked(field == currentField);
        action->setActionGroup(fields);
        // The slot captures the position; setSortField keeps the current direction.
        connect(action, &QAction::triggered, this, [state, field] {
            if (state)
                setSortField(*state, field);
        });
    }
    m_sortMenu->addSeparator();
    auto* directions = new QActionGroup(m_sortMenu);
    const bool ascending = sortAscending(m_state->sortOrder());
    // Ascending comes first and descending second.
    for (const bool direction : {true, false}) {
        QAction* action = m_sortMenu->addAction(Lang::text(direction ? u"Crescente"_s : u"Decrescente"_s));
        action->setCheckable(true);
        action->setChecked(direction == ascending);
        action->setActionGroup(directions);
        connect(action, &QAction::triggered, this, [state, direction] {
            if (state)
                setSortAscending(*state, direction);
        });
    }
}

void CommandBar::fillViewMenu()
{
    m_viewMenu->clear();
    if (!m_state)
        return;
    const QPointer<TarrowState> state = m_state;
    m_viewMenu->addSection(Lang::text(u"Exibir"_s));
    auto* modes = new QActionGroup(m_viewMenu);
    // One checkable entry for each mode from allCases; the current one is checked.
    for (const ViewMode mode : ViewMode::allCases()) {
        QAction* action = m_viewMenu->addAction(menuSymbol(viewModeSymbol(mode), this), mode.title());
        action->setCheckable(true);
        action->setChecked(mode == m_state->viewMode());
        action->setActionGroup(modes);
        connect(action, &QAction::triggered, this, [state, mode] {
            if (state)
                state->setViewMode(mode);
        });
    }
    m_viewMenu->addSeparator();
    QAction* preview = m_viewMenu->addAction(Lang::text(u"Painel de visualização"_s));
    preview->setCheckable(true);
    preview->setChecked(m_state->showPreview());
    // Connected after setChecked, so the initial check does not call back into the state. toggled
    // passes the new checked value.
    connect(preview, &QAction::toggled, this, [state](bool on) {
        if (state)
            state->setShowPreview(on);
    });
    QAction* hidden = m_viewMenu->addAction(Lang::text(u"Mostrar itens ocultos"_s));
    hidden->setCheckable(true);
    hidden->setChecked(m_state->showHidden());
    // Like the preview entry, this one is connected only after its initial check.
    connect(hidden, &QAction::toggled, this, [state](bool on) {
        if (state)
            state->setShowHidden(on);
    });
}

void CommandBar::fillMoreMenu()
{
    m_moreMenu->clear();
    if (!m_state)
        return;
    const QPointer<TarrowState> state = m_state;
    // Adds an action whose text comes from Lang::text and whose slot calls a member function of
    // the state through the QPointer. It returns the action so the caller can adjust it.
    const auto entry = [this, state](const QString& portuguese, void (TarrowState::*operation)()) {
        QAction* action = m_moreMenu->addAction(Lang::text(portuguese));
        connect(action, &QAction::triggered, this, [state, operation] {
            if (state)
                (state.data()->*operation)();
        });
        return action;
    };
    entry(u"Selecionar tudo"_s, &TarrowState::selectAll);
    entry(u"Copiar caminho"_s, &TarrowState::copyPath);
    // Zip needs a folder and a non-empty selection, read when the menu opens.
    entry(u"Compactar em arquivo ZIP"_s, &TarrowState::zipSelection)->setEnabled(folderFlag() && selectionFlag());
    m_moreMenu->addSeparator();
    entry(u"Abrir no Finder"_s, &TarrowState::openInFinder);
}
