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

// How a step ended: none when there was nothing to undo or nothing failed, else the failures'
// reasons joined with "\n".
using Ended = std::function<void(const std::optional<QString>& failure)>;
// The failures of the items a step sent back across volumes, joined the same way.
using Later = std::function<void(const QString& failure)>;

// Asks for one undo step and returns at once. A step takes the latest action off the stack and
// reverses it as a long job, so a volume that stops answering holds the job, never the window.
// Steps run one at a time, in the order asked: one asked while another runs waits for it and
// takes the latest action when its turn comes, so no action is reversed twice and two are
// never reversed at once. Moving back never replaces anything. When a step ends, on the main
// thread, it posts files-changed if it found an action, then calls `ended`; a step that finds
// the stack empty calls `ended` at its turn, without posting. Items that go back across
// volumes are copied by the copy engine in the background, with its panel and cancel; their
// failures go to `later`.
void undo(Ended ended = {}, Later later = {});

} // namespace TarrowUndo
