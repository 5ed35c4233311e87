#pragma once

#include "DateFormatter.h"

#include <QString>
#include <QtGlobal>

// The formatters every view shares, so that one date or size reads the same wherever it is
// shown.
namespace Formatters {

// A new formatter at each call: en_US when the texts are English, else pt_BR.
DateFormatter date();

// A byte count as file sizes are written: decimal units (1 KB = 1000 bytes), "Zero KB" for
// nothing, "1 byte" and "N bytes" below a kilobyte, then whole KB and up to one decimal for MB
// and two for GB and above, trailing zeros dropped. The unit words read the same in both
// languages; the decimal separator is the language's ("1,3 MB" in Portuguese), as in dates.
QString bytes(qint64 count);

} // namespace Formatters
