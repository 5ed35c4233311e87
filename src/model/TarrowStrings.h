#pragma once

#include <QHash>
#include <QString>

// The fixed table of English texts, keyed by the Portuguese text exactly as the program
// writes it (NFC).
namespace TarrowStrings {
const QHash<QString, QString>& en();
}
