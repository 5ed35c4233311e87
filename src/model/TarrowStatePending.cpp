// Operations whose implementation has not landed yet. Each moves to its own implementation
// file when it is built; this file then shrinks and finally goes away.
#include "TarrowState.h"

void TarrowState::deepSearch() {}
void TarrowState::runSearch(const QString&, const QString&) {}
