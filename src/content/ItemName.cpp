/*
 * Draws and measures the item names of one folder view and drives its inline rename editor.
 * paint() and textRect() both lay the name out through labelLines, so the clickable rect matches
 * the drawn text line for line. sync() compares the window model's renaming item with the index
 * the editor sits on, then opens or closes the view's persistent editor. The view asks its
 * delegate for the editor, the delegate calls makeEditor, and the field's callbacks write the
 * draft and the final name back to the window model. Around a model reset the field is detached,
 * and sync reopens it once the rows are back.
 */
#include "ItemName.h"

#include "InlineNameField.h"
#include "VisibleItemsModel.h"
#include "model/TarrowState.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace {
// The lines of `text` that fit `width`: wrapped at word boundaries while more lines are left,
// the last line shortened in the middle when the rest does not fit.
QStringList labelLines(const QString& text, const QFont& font, int width, int lines)
{
    const QFontMetrics metrics(font);
    QStringList result;
    QString rest = text;
    while (lines > 1 && metrics.horizontalAdvance(rest) > width) {
        QTextLayout layout(rest);
        layout.setFont(font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(width);
        layout.endLayout();
        // At least one character is taken, so each pass uses up text even when `width` is too
        // narrow for a single character.
        const int length = std::max(1, line.textLength());
        result.append(Text::trimBlanks(rest.left(length)));
        rest = rest.mid(length);
        --lines;
    }
    // The remainder always becomes the last line, so the result holds between one and `lines`
    // entries.
    result.append(metrics.elidedText(rest, Qt::ElideMiddle, width));
    return result;
}
} // namespace

ItemName::ItemName(TarrowState* state, QAbstractItemView* view, VisibleItemsModel* model, Style style)
    : QObject(view), m_state(state), m_view(view), m_model(model), m_style(style)
{
    // Each change of the renaming item reopens the editor on the new row or closes it.
    connect(state, &TarrowState::renamingChanged, this, &ItemName::sync);
    // The view destroys its editors when its rows are reset; ours must not take that as the
    // end of the editing, and comes back once the rows are there again.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (m_field)
            m_field->detach();
    });
    connect(model, &QAbstractItemModel::modelReset, this, &ItemName::sync);
    // Queued so that the first sync runs after the constructor and the caller's setup have
    // returned; a rename already under way then gets its editor.
    QMetaObject::invokeMethod(this, &ItemName::sync, Qt::QueuedConnection);
}

QFont ItemName::font(const QFont& surrounding) const
{
    QFont f = surrounding;
    // Fractional sizes are rounded to whole pixels, e.g. 12.5 becomes 13.
    if (m_style.fontSize)
        f.setPixelSize(qRound(*m_style.fontSize));
    return f;
}

void ItemName::paint(QPainter* painter, const QRect& rect, const FileItem& item, const QFont& surrounding,
                     const QColor& color) const
{
    const QFont f = font(surrounding);
    const QFontMetrics metrics(f);
    // A style with fewer than one line is drawn as one line.
    const QStringList lines = labelLines(item.name, f, rect.width(), std::max(1, m_style.lines));
    const int height = int(lines.size()) * metrics.lineSpacing();
    // A multi-line centered label hangs from the top of `rect`; otherwise the block is centered
    // vertically. Example: two lines of 16-pixel spacing in a 40-pixel rect start 4 pixels down.
    int y = m_style.centered && m_style.lines > 1 ? rect.top() : rect.top() + (rect.height() - height) / 2;
    painter->save();
    painter->setFont(f);
    painter->setPen(color);
    const Qt::Alignment alignment = (m_style.centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
    for (const QString& line : lines) {
        painter->drawText(QRect(rect.left(), y, rect.width(), metrics.lineSpacing()), alignment, line);
        y += metrics.lineSpacing();
    }
    painter->restore();
}

QRect ItemName::textRect(const QRect& rect, const FileItem& item, const QFont& surrounding) const
{
    const QFont f = font(surrounding);
    const QFontMetrics metrics(f);
    const QStringList lines = labelLines(item.name, f, rect.width(), std::max(1, m_style.lines));
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int height = int(lines.size()) * metrics.lineSpacing();
    // Width is that of the widest line. Example: lines of 60 and 80 pixels, centered in a
    // 100-pixel rect, give x = left + 10.
    const int x = m_style.centered ? rect.left() + (rect.width() - width) / 2 : rect.left();
    const int y = m_style.centered && m_style.lines > 1 ? rect.top() : rect.top() + (rect.height() - height) / 2;
    return QRect(x, y, width, height);
}

InlineNameField* ItemName::makeEditor(const FileItem& item, const QFont& surrounding, QWidget* parent)
{
    // The callbacks capture this QPointer, so a field that outlives the window model calls
    // nothing.
    QPointer<TarrowState> state = m_state;
    // A saved draft takes precedence over the file name, so reopening the editor after a reset
    // restores what was typed.
    const QString name = state && state->inPlaceRename().renameDraft() ? *state->inPlaceRename().renameDraft() : Paths::fileName(item.id);
    // Without a style size, the field gets the pixel size of the surrounding font.
    const qreal fontSize = m_style.fontSize ? *m_style.fontSize : QFontInfo(surrounding).pixelSize();
    auto typed = [state](const QString& text) {
        if (state)
            state->inPlaceRename().setRenameDraft(text);
    };
    auto done = [state, item](const std::optional<QString>& text) {
        if (state)
            state->finishRename(item, text);
    };
    // m_field is a QPointer, so it becomes null when the view deletes the editor.
    m_field = new InlineNameField(name, item.isFolder, fontSize, m_style.centered, typed, done, parent);
    return m_field;
}

bool ItemName::isEditing(const QModelIndex& index) const
{
    return m_field && m_editing == index;
}

void ItemName::clicked(const FileItem& item, int clickCount)
{
    // Labels in table cells pass no clicks to the window model.
    if (!m_style.tableCell && m_state)
        m_state->nameClicked(item, clickCount);
}

void ItemName::sync()
{
    std::optional<FileItem> renaming;
    if (m_state)
        renaming = m_state->renaming();
    // The row is -1 when nothing is being renamed or the item is not in this view, which closes
    // any open editor.
    const int row = renaming ? m_model->row(renaming->id) : -1;
    const QModelIndex index = row < 0 ? QModelIndex() : m_model->index(row, 0);
    // The field already sits on the right row, so it is left alone and keeps its typed text.
    if (m_editing.isValid() && m_editing == index && m_field)
        return;
    closeEditor();
    if (!index.isValid())
        return;
    m_editing = index;
    // The view then calls the delegate's createEditor, which in turn calls makeEditor.
    m_view->openPersistentEditor(index);
}

void ItemName::closeEditor()
{
    // The field is detached before the view closes it, so its destruction is not taken as the end
    // of the rename.
    if (m_field)
        m_field->detach();
    if (m_editing.isValid())
        m_view->closePersistentEditor(m_editing);
    m_editing = QPersistentModelIndex();
}
