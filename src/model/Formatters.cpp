/*
 * Formats byte counts the way file sizes are written, in decimal units with per-unit precision and
 * trailing zeros dropped, using the system locale for numbers and the language locale for dates.
 */
#include "Formatters.h"

#include "Lang.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace Formatters {

namespace {
constexpr double kUnitStep = 1000.0;

struct Unit {
    const char* symbol;
    int fractionDigits; // larger units show more of their value
};
constexpr std::array<Unit, 6> kUnits{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

// Rounds to the digits shown, so the unit loop tests the value as it will be displayed.
double roundedTo(double value, int fractionDigits)
{
    const double scale = std::pow(10.0, fractionDigits);
    return std::round(value * scale) / scale;
}

QString number(double value, int fractionDigits)
{
    const QLocale locale = numbers();
    QString text = locale.toString(value, 'f', fractionDigits);
    if (fractionDigits > 0) {
        // Drops trailing zeros and then a bare decimal point: "2.50" becomes "2.5", and "3.00"
        // becomes "3".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(locale.decimalPoint()))
            text.chop(locale.decimalPoint().size());
    }
    return text;
}
} // namespace

QLocale numbers()
{
    return QLocale::system();
}

DateFormatter date()
{
    return DateFormatter(Lang::locale());
}

QString bytes(qint64 count)
{
    if (count == 0)
        return QStringLiteral("Zero KB");
    const QString sign = count < 0 ? QStringLiteral("-") : QString();
    // As a double, so that the most negative count has a magnitude too.
    const double magnitude = std::fabs(double(count));
    if (magnitude < kUnitStep)
        return sign + QString::number(qint64(magnitude)) + (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    std::size_t unit = 0;
    double value = magnitude / kUnitStep;
    // 999,999 bytes round to 1000 KB: that is written as 1 MB.
    while (roundedTo(value, kUnits[unit].fractionDigits) >= kUnitStep && unit + 1 < kUnits.size()) {
        value /= kUnitStep;
        ++unit;
    }
    const Unit& chosen = kUnits[unit];
    // For 2,474,999 bytes: 2474.999 KB rounds to 2475, so 2.474999 MB, rounded to one digit gives
    // "2.5 MB".
    return sign + number(roundedTo(value, chosen.fractionDigits), chosen.fractionDigits) + QLatin1Char(' ')
        + QLatin1String(chosen.symbol);
}

} // namespace Formatters
