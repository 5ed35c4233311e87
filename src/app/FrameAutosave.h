#pragma once

#include <QString>

class QWidget;

// Saved window frames under a name, as a windowing system keeps them: one window at a time
// holds a name, and only the holder's frame is saved, whenever it moves or resizes. The name
// is free again when the holder closes.
namespace FrameAutosave {

// Gives `window` the frame saved under `name`; false when none is saved or it cannot be used.
bool restore(QWidget* window, const QString& name);

// Lets `window` hold `name` when no other open window holds it; false otherwise.
bool take(QWidget* window, const QString& name);

} // namespace FrameAutosave
