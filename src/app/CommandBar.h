#pragma once

#include "model/SortComparator.h"

#include <QPointer>
#include <QWidget>

class CommandIcon;
class QMenu;
class SymbolButton;
class TarrowState;

// The second row of a browser window: new items, cut, copy, paste, rename, share and trash on
// the selection; the sort, view and more menus; the preview pane's switch. Every enable rule is
// read from the window's model. A row too narrow for every title leaves titles out, the
// preview switch's first, then the View, Sort and New menus', each button keeping its symbol:
// no control is ever squeezed or cut.
class CommandBar : public QWidget {
    Q_OBJECT
public:
    explicit CommandBar(TarrowState* state, QWidget* parent = nullptr);

    // The sort menu's two bindings over a sort order: the field of its first comparator
    // (0 name, 1 date modified, 2 type, 3 size; name when empty) and its direction (ascending
    // when empty). Setting either replaces the whole order by one comparator.
    static int sortField(const SortOrder& order);
    static bool sortAscending(const SortOrder& order);
    static void setSortField(TarrowState& state, int field);
    static void setSortAscending(TarrowState& state, bool ascending);
    // One comparator by a field number (anything unknown sorts by name) and direction, with the
    // localized standard comparison of texts.
    static SortComparator comparator(int field, bool ascending);

    SymbolButton* newMenuButton() const { return m_new; }
    CommandIcon* cutButton() const { return m_cut; }
    CommandIcon* copyButton() const { return m_copy; }
    CommandIcon* pasteButton() const { return m_paste; }
    CommandIcon* renameButton() const { return m_rename; }
    CommandIcon* shareButton() const { return m_share; }
    CommandIcon* deleteButton() const { return m_delete; }
    SymbolButton* sortMenuButton() const { return m_sort; }
    SymbolButton* viewMenuButton() const { return m_view; }
    SymbolButton* moreMenuButton() const { return m_more; }
    SymbolButton* previewButton() const { return m_preview; }
    // The menus fill themselves each time they open, in the language of that moment.
    QMenu* newMenu() const { return m_newMenu; }
    QMenu* shareMenu() const { return m_shareMenu; }
    QMenu* sortMenu() const { return m_sortMenu; }
    QMenu* viewMenu() const { return m_viewMenu; }
    QMenu* moreMenu() const { return m_moreMenu; }

    // The row with every title left out.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState();
    void fitTitles();
    void fillNewMenu();
    void fillShareMenu();
    void fillSortMenu();
    void fillViewMenu();
    void fillMoreMenu();
    bool folderFlag() const;
    bool selectionFlag() const;

    QPointer<TarrowState> m_state;
    SymbolButton* m_new = nullptr;
    CommandIcon* m_cut = nullptr;
    CommandIcon* m_copy = nullptr;
    CommandIcon* m_paste = nullptr;
    CommandIcon* m_rename = nullptr;
    CommandIcon* m_share = nullptr;
    CommandIcon* m_delete = nullptr;
    SymbolButton* m_sort = nullptr;
    SymbolButton* m_view = nullptr;
    SymbolButton* m_more = nullptr;
    SymbolButton* m_preview = nullptr;
    QMenu* m_newMenu = nullptr;
    QMenu* m_shareMenu = nullptr;
    QMenu* m_sortMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_moreMenu = nullptr;
};
