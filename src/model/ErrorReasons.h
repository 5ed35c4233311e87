#pragma once

#include "platform/FileError.h"

#include <QString>

// The system's description of a failed file step, in the language of the program's texts, so
// that a Portuguese window does not explain itself in the C library's English. Every error a
// file step of this program can return has both languages here, and so have the program's own
// codes beyond errno (ItemAttributes::kHiddenListBusy); any other keeps the C library's
// wording. Worded on the main thread when shown, so workers hand on the bare errno and never
// read the language.
namespace ErrorReasons {

// The description of an errno value or of one of the program's own codes.
QString reason(int code);

// The line a window shows for one failed item: the last path component, ": " and the reason.
QString line(const FileError& error);

// Every errno value with a description of its own in both languages, for the checks that
// nothing is left with one of the two.
QList<int> worded();

} // namespace ErrorReasons
