/*
 * Carries out a drop on a pinned folder's card. The dropped paths are read through the file drop
 * loader and then either move a single pinned folder or pin new ones before the target card.
 */
#include "QuickAccessDrop.h"

#include "model/FileDropLoader.h"
#include "model/Places.h"

bool QuickAccessDrop::performDrop(const QMimeData& data, QObject* card) const
{
    // The callback holds its own copy of this drop, so the target is still there when the paths
    // arrive.
    FileDropLoader::urls(&data, card, [drop = *this](const QStringList& paths) { drop.dropped(paths); });
    return true;
}

void QuickAccessDrop::dropped(const QStringList& paths) const
{
    const QStringList pinned = Places::quickAccess();
    if (paths.size() == 1 && pinned.contains(paths.first())) {
        Places::moveQuick(paths.first(), m_target);
        return;
    }
    // For example, with pinned [A, B, C] and target B, a dropped D is pinned at index 1; a target
    // that is no longer pinned gives no index.
    const qsizetype index = pinned.indexOf(m_target);
    Places::pin(paths, index < 0 ? std::nullopt : std::optional<int>(int(index)));
}
