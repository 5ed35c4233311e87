#include "ItemCellDelegate.h"

#include "InlineNameField.h"
#include "ItemName.h"
#include "VisibleItemsModel.h"

ItemCellDelegate::ItemCellDelegate(const VisibleItemsModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

QWidget* ItemCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    if (!m_name || !index.isValid())
        return nullptr;
    return m_name->makeEditor(m_model->item(index.row()), option.font, parent);
}

void ItemCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    const QRect name = nameRect(option);
    const int height = editor->height();
    const int width = std::max(editor->minimumWidth(), name.width());
    // A name of several lines is edited on its first line; a one-line name in place.
    const bool severalLines = m_name && m_name->style().lines > 1;
    const int top = severalLines ? name.top() : name.top() + (name.height() - height) / 2;
    editor->setGeometry(name.left() + (name.width() - width) / 2, top, width, height);
}

void ItemCellDelegate::setEditorData(QWidget*, const QModelIndex&) const
{
    // The field keeps what was typed: an update never resets its text.
}

void ItemCellDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // The typed name goes to the window's model through the field's own callbacks.
}

bool ItemCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    return QObject::eventFilter(object, event);
}
