#pragma once

#include "UndoAction.h"

#include <QString>

#include <optional>

// The one undo stack of the process: the latest 30 file changes the program made, no redo,
// nothing kept between runs. Main thread only.
namespace TarrowUndo {

// Pushes `action`; the oldest entry goes when more than 30 are held. Empty actions are
// not recorded.
void record(const UndoAction& action);

// Takes the latest action off the stack and reverses it. Moving back never replaces
// anything. Returns the failures' reasons joined with "\n"; none when there was nothing to
// undo or nothing failed. Posts files-changed when an action was found.
std::optional<QString> undo();

} // namespace TarrowUndo
