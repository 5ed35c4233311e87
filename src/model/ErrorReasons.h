#pragma once

#include "platform/FileError.h"

#include <QString>

// The system's description of a failed file step, in the language of the program's texts, so
// that a Portuguese window does not explain itself in the C library's English. The errors a file
// manager meets have both languages here; any other keeps the C library's wording. Worded on
// the main thread when shown, so workers hand on the bare errno and never read the language.
namespace ErrorReasons {

// The description of an errno value.
QString reason(int code);

// The line a window shows for one failed item: the last path component, ": " and the reason.
QString line(const FileError& error);

// Every errno value with a description of its own in both languages, for the checks that
// nothing is left with one of the two.
QList<int> worded();

} // namespace ErrorReasons
