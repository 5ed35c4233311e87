#pragma once

#include <QString>

// The few texts of the platform's own (menu titles, close and quit, the open panel's filter),
// English by the same rule as the program's texts, from the platform layer's small table.
namespace PlatformText {

QString text(const QString& portuguese);

} // namespace PlatformText
