/*
 * Converts a date to local time and writes it in the stored locale's short format.
 */
#include "DateFormatter.h"

DateFormatter::DateFormatter(const QLocale& locale) : m_locale(locale) {}

QString DateFormatter::format(const QDateTime& date) const
{
    return m_locale.toString(date.toLocalTime(), QLocale::ShortFormat);
}
