#pragma once

#include <QString>
#include <QStringList>

// The rules of the system clipboard for files: paths go out as file URLs (text/uri-list), with
// the paths as plain text and the other file managers' formats beside them, or as plain text
// alone for "copy path"; what a paste would take is read back, also from other programs'
// x-special/gnome-copied-files. Our own cut is remembered inside this process until anybody
// writes the clipboard again; another program's cut is read from the formats it marks a cut
// with. Main thread only.
namespace FileClipboard {

struct Contents {
    QStringList urls; // canonical paths, in clipboard order, not checked for existence
    bool cut = false;
};

Contents contents();

// The clipboard's change count as this process sees it: it goes up at every change of the
// clipboard's contents, by this program or another.
int changeCount();

// The change count read right after the latest cut; -1 when there is none (a copy resets it).
int cutChangeCount();

// Clears the clipboard, then puts the items on it; `cut` marks them to be moved by a paste.
void writeItems(const QStringList& paths, bool cut);

// Clears the clipboard, then puts `text` on it as plain text.
void writeText(const QString& text);

void clear();

} // namespace FileClipboard
