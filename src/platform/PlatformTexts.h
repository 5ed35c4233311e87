#pragma once

#include <QString>

// The few texts that the platform itself puts in a menu bar (its menu titles, its own close
// and quit entries, and its window-tab entries). They are not the program's texts, so they follow the same language
// rule but from this small table rather than the program's translation table.
namespace PlatformTexts {

// The English form of one of these Portuguese texts; any other text comes back unchanged.
QString english(const QString& portuguese);

} // namespace PlatformTexts
