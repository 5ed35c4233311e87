#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QMenu;
class TarrowState;

// The context menu of the folder views: for a set of item ids the item menu, for the empty
// set the folder background menu. Worked out anew each time a menu opens, from the ids, the
// window's listed items, the clipboard and the pinned folders at that moment. The entries
// hold no logic of their own: each calls one operation of the window model or a file service.
class ItemMenu {
public:
    struct Entry {
        enum class Kind { action, divider, submenu };
        Kind kind = Kind::action;
        QString title;
        bool enabled = true;
        std::function<void()> action;
        QList<Entry> entries; // of a submenu
    };

    // "Abrir com" offers no more applications than this.
    static constexpr int kMaxApplications = 12;

    // Called with a folder for "Abrir em nova janela"; the page that opens the menu passes it
    // on to the window registry. Empty: the entry does nothing.
    using OpenInNewWindow = std::function<void(const QString& folder)>;

    ItemMenu(TarrowState& state, const QSet<QString>& ids, OpenInNewWindow openInNewWindow = {});

    // The items a menu opened on the item `id` acts on: the whole selection when the item is
    // part of it, else the item alone.
    static QSet<QString> idsFor(const QString& id, const QSet<QString>& selection);

    QList<Entry> entries() const;
    // Adds the entries to `menu`.
    void fill(QMenu& menu) const;

private:
    QList<Entry> backgroundEntries() const;
    QList<Entry> itemEntries() const;
    QList<Entry> openWithEntries(const QString& path) const;
    // An entry that first makes the menu's items the selection, then runs `operation` on it.
    Entry onSelection(const QString& portuguese, std::function<void(TarrowState&)> operation) const;
    // An entry that runs `operation` on the window model, if it still exists.
    Entry onState(const QString& portuguese, std::function<void(TarrowState&)> operation) const;

    QPointer<TarrowState> m_state;
    QSet<QString> m_ids;
    OpenInNewWindow m_openInNewWindow;
};
