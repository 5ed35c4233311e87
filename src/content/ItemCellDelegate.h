#pragma once

#include <QStyledItemDelegate>

class ItemName;
class VisibleItemsModel;

// What the cells of every folder view share: the name editor sits over the cell's name, and
// the toolkit's own editor handling (Tab, Escape, focus changes, writing back into the model)
// stays out of the way, because InlineNameField decides itself when the editing ends.
class ItemCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ItemCellDelegate(const VisibleItemsModel* model, QObject* parent);

    void setItemName(ItemName* name) { m_name = name; }

    // Where the name sits in a cell of `option.rect`.
    virtual QRect nameRect(const QStyleOptionViewItem& option) const = 0;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

    const VisibleItemsModel* m_model = nullptr;
    ItemName* m_name = nullptr;
};
