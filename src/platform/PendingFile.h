#pragma once

#include "FileDescriptor.h"

#include <QByteArray>

#include <sys/types.h>

// A new file that takes its name only once it is complete, so that no crash, kill or power
// loss leaves a partial file under a final name. It is made unnamed (O_TMPFILE) and linked in
// at the end; where the file system cannot make unnamed files, it is made under a hidden
// temporary name and renamed at the end. Neither ever replaces what stands at the name. A file
// that is never named goes away: the unnamed one when it is closed, the temporary name when
// this object goes (only a kill, or a quit that leaves the copy running, can leave that one
// behind, and it is hidden).
class PendingFile {
public:
    // Creates the file, open for writing, in the open folder `folder` with `mode` (the umask
    // applies).
    PendingFile(int folder, mode_t mode);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // 0 when the file was made, else the errno value of the failure.
    int error() const { return m_error; }
    int fd() const { return m_file.get(); }

    // Gives the complete file the name `name` in its folder: 0, or an errno value (EEXIST when
    // the name is taken, which is left alone).
    [[nodiscard]] int publish(const char* name);

private:
    static int create(int folder, mode_t mode, QByteArray& temporary, int& error);

    int m_folder;
    // The hidden name while it is not published; empty for an unnamed file.
    QByteArray m_temporary;
    int m_error = 0;
    FileDescriptor m_file;
};
