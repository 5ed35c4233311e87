#pragma once

class QLayout;

namespace LayoutItems {

// Empties `layout`, deleting its widgets once the event being handled is over: the widget may
// be the one whose drop or menu asked for the rebuild.
void discard(QLayout* layout);

} // namespace LayoutItems
