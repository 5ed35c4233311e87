#pragma once

#include <QStringList>

#include <functional>

class QMimeData;
class QObject;

// Turns the data of a drop into the dropped items' paths.
namespace FileDropLoader {

// Reads the local file URLs of `data` at once (the drop's data dies with its event) and hands
// their paths to `done` later on the main thread, in the order of the drop, unless `context`
// has gone by then. `done` is not called when no local file was dropped.
void urls(const QMimeData* data, QObject* context, std::function<void(const QStringList& paths)> done);

} // namespace FileDropLoader
