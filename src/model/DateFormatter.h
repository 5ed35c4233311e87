#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Writes dates in one locale's short date and short time, in local time. A plain value: made
// anew wherever it is needed, so it follows the language of that moment.
class DateFormatter {
public:
    explicit DateFormatter(const QLocale& locale);

    const QLocale& locale() const { return m_locale; }
    QString format(const QDateTime& date) const;

private:
    QLocale m_locale;
};
