#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The language rule: texts are English when the family's "Orvane.language" is "en",
// Portuguese when it is "pt", and otherwise English exactly when the first of the system's
// preferred languages does not begin with "pt" (an empty list gives Portuguese).
namespace Lang {

bool isEnglish();

// The text to show for a Portuguese literal: its English value when the language is English
// and the table holds it, else the literal unchanged. Safe from any thread.
QString text(const QString& portuguese);

// Replaces the system's preferred languages; nullopt restores the system's own.
void setPreferredLanguagesForTesting(std::optional<QStringList> languages);

} // namespace Lang
