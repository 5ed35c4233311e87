#pragma once

#include "model/FileItem.h"

#include <QFont>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include <optional>

class InlineNameField;
class QAbstractItemView;
class QPainter;
class TarrowState;
class VisibleItemsModel;

// The names of the items of one folder view: drawn as labels by the view's delegate, and
// turned into an InlineNameField over the name of the item that the window's model is
// renaming. The editor is a persistent editor of the view, so the view keeps it on the item
// while it scrolls; when the view's rows are reset (which destroys editors) it is opened again
// from the typed draft.
class ItemName : public QObject {
    Q_OBJECT
public:
    struct Style {
        std::optional<qreal> fontSize; // none: the surrounding font
        bool centered = false;
        int lines = 1;
        // In a table cell the label has no click handling of its own.
        bool tableCell = false;
    };

    ItemName(TarrowState* state, QAbstractItemView* view, VisibleItemsModel* model, Style style);

    const Style& style() const { return m_style; }
    // The label's font, given the font around it.
    QFont font(const QFont& surrounding) const;
    // Draws `item.name` into `rect`: at most `lines` lines, shortened in the middle.
    void paint(QPainter* painter, const QRect& rect, const FileItem& item, const QFont& surrounding,
               const QColor& color) const;
    // Where the label's text sits inside `rect`, for its clicks.
    QRect textRect(const QRect& rect, const FileItem& item, const QFont& surrounding) const;

    // The editor for `item` (the view's delegate asks when the editor is opened).
    InlineNameField* makeEditor(const FileItem& item, const QFont& surrounding, QWidget* parent);
    // Whether the editor stands over the name of `index` (its label is then not drawn).
    bool isEditing(const QModelIndex& index) const;
    // A click released on the label; `clickCount` 2 for the second click of a double click.
    void clicked(const FileItem& item, int clickCount);

private:
    void sync();
    void closeEditor();

    QPointer<TarrowState> m_state;
    QAbstractItemView* m_view = nullptr;
    VisibleItemsModel* m_model = nullptr;
    Style m_style;
    QPersistentModelIndex m_editing;
    QPointer<InlineNameField> m_field;
};
