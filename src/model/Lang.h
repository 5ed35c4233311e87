#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The language rule: texts are English when the family's "Orvane.language" is "en",
// Portuguese when it is "pt", and otherwise English exactly when the first of the system's
// preferred languages does not begin with "pt" (an empty list gives Portuguese).
namespace Lang {

bool isEnglish();

// The locale that dates, month names and durations follow: en_US when the texts are English,
// else pt_BR. Numbers follow the system instead (Formatters::numbers).
QLocale locale();

// Makes the language the process's default locale and loads the toolkit's own translations for
// it, so that the MIME database's type descriptions and the toolkit's dialogs and buttons speak
// it too. Once at start-up, before any other thread runs: the toolkit reads its default locale
// without a lock, so a change of the setting reaches these texts at the next launch.
void applyToToolkit();

// The text to show for a Portuguese literal: its English value when the language is English
// and the table holds it, else the literal unchanged. Safe from any thread.
QString text(const QString& portuguese);

// Replaces the system's preferred languages; nullopt restores the system's own.
void setPreferredLanguagesForTesting(std::optional<QStringList> languages);

} // namespace Lang
