#pragma once

#include <QCollator>
#include <QString>

// Text rules shared by every layer. Texts are equal under Unicode canonical equivalence, so
// comparisons and hashes go through the NFC form.
namespace Text {

// Removes blanks (tabs and the space separators, U+00A0 and U+3000 included) from both ends,
// but never line breaks: QString::trimmed would strip those too.
QString trimBlanks(const QString& text);

// The extension of a file name: the text after its last ".", empty when there is none or when
// the only "." starts the name (".config" has none; "dados.tar.gz" has "gz").
QString extension(const QString& name);

// The name without its extension and the "." before it.
QString baseName(const QString& name);

// `text` as a tooltip shows it: the toolkit reads a tooltip that looks like markup as rich
// text, so a file named "<h1>BIG" would show as a heading; such a text is escaped.
QString plainToolTip(const QString& text);

// The last `length` characters of `text`, in the memory of `text` instead of a copy of their
// own: a listing keeps a path and a name for every entry, and the name ends the path.
QString sharedTail(const QString& text, qsizetype length);

QString nfc(const QString& text);
bool equal(const QString& a, const QString& b);

// The localized standard comparison of names: the user's locale, letter case ignored, digits
// compared as numbers ("foto 2" before "foto 10"). The C locale collates by code unit alone,
// ignoring both rules, so it gives way to English collation.
QCollator standardCollator();
// The locale of that comparison.
QLocale standardCollationLocale();

} // namespace Text
