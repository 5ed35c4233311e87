#pragma once

#include "UndoAction.h"

#include <QString>

#include <functional>
#include <optional>

// The one undo stack of the process: the latest 30 file changes the program made, no redo,
// nothing kept between runs. Main thread only.
namespace TarrowUndo {

// Pushes `action`; the oldest entry goes when more than 30 are held. Empty actions are
// not recorded.
void record(const UndoAction& action);

// Takes the latest action off the stack and reverses it. Moving back never replaces
// anything. Returns the failures' reasons joined with "\n"; none when there was nothing to
// undo or nothing failed. Posts files-changed when an action was found. Items that go back
// across volumes are copied by the copy engine in the background, with its panel and cancel;
// their failures, joined the same way, go to `later` on the main thread.
std::optional<QString> undo(std::function<void(const QString& failure)> later = {});

} // namespace TarrowUndo
