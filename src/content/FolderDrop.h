#pragma once

class QDropEvent;
class QMimeData;
class TarrowState;

// Files dropped on a folder view go into the folder the window shows: moved when every one of
// them lies on that folder's volume, else all copied, by the transfer engine, as one undo step,
// with the engine's error lines as the window's message. No modifier key changes that.
namespace FolderDrop {

// Accepts the drop at once (true) when the window shows a folder, and refuses it otherwise,
// reading nothing. The transfer goes to the folder shown now, wherever the window is by the
// time the dropped items are read. The caller reports the drop to its source as a copy: the
// engine does any move itself, and a source that heard "move" would delete the items too.
bool handle(const QMimeData& data, TarrowState& state);

// The drag answer of a folder view: files offered anywhere over it are taken as a copy when the
// view `takesDrops`, else refused.
void answerDragOver(QDropEvent& event, bool takesDrops);
// Hands a drop to `handle` and answers it: accepted as a copy when taken, else ignored.
void answerDrop(QDropEvent& event, TarrowState& state);

} // namespace FolderDrop
