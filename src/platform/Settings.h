#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The program's own settings (organisation "Orvane", application "Pelmora":
// $XDG_CONFIG_HOME/Orvane/Pelmora.conf) and the family's read-only suite
// ($XDG_CONFIG_HOME/Orvane.conf). Every read opens the file afresh, so a change made by
// another program of the family is seen at the next use.
namespace Settings {

QVariant value(const QString& key, const QVariant& fallback = {});
bool contains(const QString& key);
void setValue(const QString& key, const QVariant& value);
void remove(const QString& key);

// A text of the family suite; absent when the suite cannot be read or lacks the key.
// The program never writes the suite.
std::optional<QString> suiteText(const QString& key);

} // namespace Settings
