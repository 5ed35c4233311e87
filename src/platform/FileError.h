#pragma once

#include <QString>

// A file step that failed on one item, as the thread that met it saw it: the item and the
// errno. Workers hand it on unchanged; the main thread words it when it shows it (ErrorReasons), so the words
// follow the language of that moment and no worker reads the language settings.
struct FileError {
    QString path;
    int code = 0;
};
