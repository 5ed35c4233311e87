#pragma once

#include <QString>

class QWidget;

// Saved window frames under a name, as a windowing system keeps them: one window at a time
// holds a name, and only the holder's frame is saved, whenever it moves or resizes. The name
// is free again when the holder closes. Main thread only.
namespace FrameAutosave {

// Gives `window` the frame saved under `name`; false when none is saved or it cannot be used.
bool restore(QWidget* window, const QString& name);

// Lets `window` hold `name` when no other open window holds it; false otherwise.
bool take(QWidget* window, const QString& name);

// When `from` holds `name`, `to` holds it from now on and its frame is saved at once: the
// windows that `from` showed go on in `to`, and `from` is about to close. False otherwise.
bool handOver(QWidget* from, QWidget* to, const QString& name);

} // namespace FrameAutosave
