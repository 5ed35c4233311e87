#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The program's own settings (organisation "Orvane", application "Pelmora":
// $XDG_CONFIG_HOME/Orvane/Pelmora.conf) and the family's read-only suite
// ($XDG_CONFIG_HOME/Orvane.conf).
//
// The program's own settings are read once into memory; a write changes that copy at once
// and reaches the file from a thread of its own, so a disk made slow by a copy never freezes
// a window. Writes made meanwhile go together. Safe from any thread.
namespace Settings {

QVariant value(const QString& key, const QVariant& fallback = {});
bool contains(const QString& key);
void setValue(const QString& key, const QVariant& value);
// Removes the key and every key below it, as QSettings does.
void remove(const QString& key);

// Returns once every write made so far is in the file. Run at quit (and by the application's
// destructor for programs that do not call it).
void flush();

// Flushes, then forgets the copy in memory: the next read takes the file as a new start would.
void reloadForTesting();

// A text of the family suite; absent when the suite cannot be read or lacks the key. Read
// afresh at every use, so a change made by another program of the family is seen at once.
// The program never writes the suite.
std::optional<QString> suiteText(const QString& key);

} // namespace Settings
