/*
 * Builds a folder view's context menu as a plain tree of Entry values, then turns that tree into
 * QMenu items. entries() gives the background list when the id set is empty and the item list
 * otherwise. Both lists read the window model, the clipboard and the pinned places at the moment
 * they are built. Every action entry is a closure made by onState, which holds a QPointer to the
 * model and does nothing once the model is gone. onSelection wraps such a closure so that the
 * menu's ids become the selection before the operation runs.
 */
#include "ItemMenu.h"

#include "model/FileClipboard.h"
#include "model/Lang.h"
#include "model/Places.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Workspace.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

using Entry = ItemMenu::Entry;

// A divider carries no title, action or children; fill() turns it into a separator.
Entry divider()
{
    return {Entry::Kind::divider, {}, true, {}, {}};
}

// The submenu has no action of its own; its title goes through Lang::text like the action titles,
// and fill() recurses into `entries`.
Entry submenu(const QString& portuguese, QList<Entry> entries)
{
    return {Entry::Kind::submenu, Lang::text(portuguese), true, {}, std::move(entries)};
}

} // namespace

// The state is kept behind a QPointer, so the entries built later can tell that the window model
// has been destroyed.
ItemMenu::ItemMenu(TarrowState& state, const QSet<QString>& ids, OpenInNewWindow openInNewWindow)
    : m_state(&state)
    , m_ids(ids)
    , m_openInNewWindow(std::move(openInNewWindow))
{
}

// Example: with selection {a, b}, a menu on b acts on {a, b}, while a menu on c acts on {c} alone;
// the selection itself is not changed here.
QSet<QString> ItemMenu::idsFor(const QString& id, const QSet<QString>& selection)
{
    if (selection.contains(id))
        return selection;
    return {id};
}

QList<Entry> ItemMenu::entries() const
{
    // A destroyed window model gives an empty list, so fill() adds nothing and the menu stays
    // empty.
    if (!m_state)
        return {};
    return m_ids.isEmpty() ? backgroundEntries() : itemEntries();
}

void ItemMenu::fill(QMenu& menu) const
{
    // The lambda calls itself for submenus, so it is held in a std::function captured by
    // reference; a plain auto lambda could not name itself.
    const std::function<void(QMenu&, const QList<Entry>&)> add = [&add](QMenu& into, const QList<Entry>& entries) {
        for (const Entry& entry : entries) {
            // Application names may hold "&", which a menu would take for a shortcut mark.
            const QString title = QString(entry.title).replace(u'&', u"&&"_s);
            switch (entry.kind) {
            case Entry::Kind::divider:
                into.addSeparator();
                break;
            case Entry::Kind::submenu:
                // addMenu creates the submenu inside `into`, and the submenu's own entries are
                // added to it recursively.
                add(*into.addMenu(title), entry.entries);
                break;
            case Entry::Kind::action:
                // Only action entries use `enabled`; dividers and submenus are added without
                // looking at it.
                into.addAction(title, entry.action)->setEnabled(entry.enabled);
                break;
            }
        }
    };
    add(menu, entries());
}

QList<Entry> ItemMenu::backgroundEntries() const
{
    // The clipboard is read once, now; the entry does not follow it while the menu is open.
    Entry paste = onState(u"Colar"_s, [](TarrowState& state) { state.paste(); });
    // Paste is disabled when the clipboard holds no URLs at the moment the menu is built.
    paste.enabled = !FileClipboard::contents().urls.isEmpty();
    return {
        submenu(u"Novo"_s, {
            onState(u"Pasta"_s, [](TarrowState& state) { state.newFolder(); }),
            onState(u"Documento de texto"_s, [](TarrowState& state) { state.newTextFile(); }),
        }),
        paste,
        divider(),
        onState(u"Atualizar"_s, [](TarrowState& state) { state.reload(); }),
        onState(u"Copiar caminho"_s, [](TarrowState& state) { state.copyPath(); }),
        onState(u"Abrir no Finder"_s, [](TarrowState& state) { state.openInFinder(); }),
        divider(),
        onState(u"Propriedades"_s, [](TarrowState& state) { state.showProperties(QSet<QString>()); }),
    };
}

QList<Entry> ItemMenu::itemEntries() const
{
    // Only ids that the window model still lists are matched, so `single` depends on the listed
    // matches and not on m_ids: two ids of which only one is still listed still give a single
    // item.
    QList<FileItem> sel;
    for (const FileItem& item : m_state->items()) {
        if (m_ids.contains(item.id))
            sel.append(item);
    }
    const std::optional<FileItem> single = sel.size() == 1 ? std::optional(sel.first()) : std::nullopt;
    // Copied so that each closure owns its ids and does not depend on this ItemMenu still existing
    // when it runs.
    const QSet<QString> ids = m_ids;

    QList<Entry> entries;
    // Opening acts on the menu's ids directly, without making them the selection first.
    entries.append(onState(u"Abrir"_s, [ids](TarrowState& state) { state.open(ids); }));
    // A single folder gets the new-window entry, any other single item gets an "Abrir com"
    // submenu, and several items get neither.
    if (single && single->isFolder) {
        // The callback is captured by value; an empty callback makes the entry do nothing.
        entries.append(onState(u"Abrir em nova janela"_s, [path = single->id, open = m_openInNewWindow](TarrowState&) {
            if (open)
                open(path);
        }));
    } else if (single) {
        entries.append(submenu(u"Abrir com"_s, openWithEntries(single->id)));
    }
    entries.append(divider());
    entries.append(onSelection(u"Recortar"_s, [](TarrowState& state) { state.copySelection(true); }));
    entries.append(onSelection(u"Copiar"_s, [](TarrowState& state) { state.copySelection(false); }));
    entries.append(onSelection(u"Renomear"_s, [](TarrowState& state) { state.startRename(); }));
    // The extension is lowercased before the lookup in archiveExtensions(), so the case of the
    // file name does not matter.
    if (single && TarrowState::archiveExtensions().contains(Text::extension(Paths::fileName(single->id)).toLower())) {
        entries.append(onState(u"Extrair tudo…"_s, [path = single->id](TarrowState& state) { state.extract(path); }));
    }
    entries.append(onSelection(u"Excluir"_s, [](TarrowState& state) { state.deleteSelection(false); }));
    entries.append(divider());
    entries.append(onSelection(u"Compactar em arquivo ZIP"_s, [](TarrowState& state) { state.zipSelection(); }));
    entries.append(onSelection(u"Copiar caminho"_s, [](TarrowState& state) { state.copyPath(); }));
    if (single && single->isFolder) {
        // The pin title is chosen from quickAccess() when the menu is built; the action only
        // toggles, so it flips whatever the pin state is when it runs.
        const bool pinned = Places::quickAccess().contains(single->id);
        entries.append(onState(pinned ? u"Desafixar do Acesso rápido"_s : u"Fixar no Acesso rápido"_s,
                               [path = single->id](TarrowState&) { Places::togglePin(path); }));
    }
    if (single) {
        entries.append(submenu(u"Ícone"_s, {
            onState(u"Alterar ícone…"_s, [path = single->id](TarrowState& state) {
                // changeIcon returns a message only on failure, and that message is shown through
                // the window model.
                if (const std::optional<QString> failure = Places::changeIcon(path))
                    state.setMessage(failure);
            }),
            onState(u"Restaurar ícone padrão"_s, [path = single->id](TarrowState&) { Places::restoreIcon(path); }),
        }));
    }
    entries.append(onSelection(u"Abrir no Finder"_s, [](TarrowState& state) { state.openInFinder(); }));
    entries.append(divider());
    // Like "Abrir", this passes the ids directly instead of setting the selection, unlike the
    // onSelection entries.
    entries.append(onState(u"Propriedades"_s, [ids](TarrowState& state) {
        state.showProperties(ids);
    }));
    return entries;
}

QList<Entry> ItemMenu::openWithEntries(const QString& path) const
{
    QList<Entry> entries;
    // At most kMaxApplications applications, in the order applicationsFor returns them; mid(0, n)
    // also works when fewer are returned.
    for (const Workspace::Application& application : Workspace::applicationsFor(path).mid(0, kMaxApplications)) {
        // The empty title passed here is replaced below by the application's own name, which
        // bypasses Lang::text.
        Entry entry = onState(u""_s, [path, id = application.id](TarrowState& state) { state.open(path, id); });
        // Application names are their own, never translated.
        entry.title = QString(application.name).remove(u".app"_s);
        entries.append(entry);
    }
    return entries;
}

Entry ItemMenu::onSelection(const QString& portuguese, std::function<void(TarrowState&)> operation) const
{
    // The ids are copied at build time, so choosing the entry selects exactly the items the menu
    // was opened on.
    return onState(portuguese, [ids = m_ids, operation = std::move(operation)](TarrowState& state) {
        state.setSelection(ids);
        operation(state);
    });
}

Entry ItemMenu::onState(const QString& portuguese, std::function<void(TarrowState&)> operation) const
{
    // The QPointer is copied into the closure; if the window model is gone by the time the entry
    // is chosen, the operation is skipped.
    return {Entry::Kind::action, Lang::text(portuguese), true,
            [state = m_state, operation = std::move(operation)] {
                if (state)
                    operation(*state);
            },
            {}};
}
