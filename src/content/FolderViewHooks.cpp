/*
 * Implements the fixed helpers of the hooks. menuIds picks the items a menu targets. The drag and
 * drop answers accept URL data only while folderDrop is set, and report an accepted drop as a
 * copy.
 */
#include "FolderViewHooks.h"

#include <QDropEvent>
#include <QMimeData>

namespace FolderViewHooks {

QSet<QString> menuIds(const QString& id, const QSet<QString>& selection)
{
    // Worked example: a menu on b with {a, b} selected acts on {a, b}; with {a} selected it acts
    // on {b} alone.
    if (selection.contains(id))
        return selection;
    return {id};
}

void answerDragOver(QDropEvent& event)
{
    if (folderDrop && event.mimeData()->hasUrls()) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
        return;
    }
    event.ignore();
}

void answerDrop(QDropEvent& event, TarrowState* state)
{
    if (!state || !folderDrop || !folderDrop(*event.mimeData(), *state)) {
        event.ignore();
        return;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
}

} // namespace FolderViewHooks
