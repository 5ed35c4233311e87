#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The click rule of the list and icon views: a plain click selects one item, Ctrl (the
// Command key of other desktops) toggles one item, Shift selects the run from the last
// clicked item. Ctrl is tested first, so Ctrl+Shift toggles.
namespace SelectionClick {

// The new selection after a click on `url`, given the listed `urls` in display order and the
// `current` selection. `anchor` becomes `url` in every case.
QSet<QString> apply(const QString& url, const QList<QString>& urls, const QSet<QString>& current,
                    std::optional<QString>& anchor, bool command, bool shift);

} // namespace SelectionClick
