#pragma once

#include "DateFormatter.h"

#include <QLocale>
#include <QString>
#include <QtGlobal>

// The formatters every view shares, so that one date or size reads the same wherever it is
// shown.
namespace Formatters {

// A new formatter at each call: en_US when the texts are English, else pt_BR.
DateFormatter date();

// The one rule for numbers: every number the program writes (sizes, exact byte counts, item
// counts) follows the system's number format, whatever the language of the texts, as the
// platform's byte-count and number formatters do; only dates follow the language (date()).
// So "2,5 MB (2.474.999 bytes)" under a Brazilian system and "2.5 MB (2,474,999 bytes)" under
// an English one, never the two conventions in one line.
QLocale numbers();

// A byte count as file sizes are written: decimal units (1 KB = 1000 bytes), "Zero KB" for
// nothing, "1 byte" and "N bytes" below a kilobyte, then whole KB and up to one decimal for MB
// and two for GB and above, trailing zeros dropped. The unit words read the same in both
// languages; the decimal separator is that of numbers().
QString bytes(qint64 count);

} // namespace Formatters
