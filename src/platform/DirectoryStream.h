#pragma once

#include <dirent.h>

// Reads the entries of one folder, "." and ".." left out, and closes what it opened on every
// way out, so a walk that returns early leaks no descriptor. Names stay the bytes the file
// system gave.
class DirectoryStream {
public:
    enum class Descriptor {
        // The stream closes the descriptor it is given.
        takeOver,
        // The stream reads through a duplicate; the caller's descriptor stays open for its own
        // *at calls (the two share a read position, so the caller must not read it as a folder).
        share,
    };

    DirectoryStream(int folder, Descriptor descriptor);
    // Opens `path` as a folder; `flags` are added to the opening (O_NOFOLLOW, say).
    DirectoryStream(const char* path, int flags);
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;
    ~DirectoryStream();

    bool isOpen() const { return m_dir != nullptr; }
    // The descriptor of the open folder, for *at calls on its entries.
    int fd() const { return m_fd; }
    // The errno of the failed opening or of the failed read that ended the entries; 0 when
    // the stream is open and every entry so far was read.
    int error() const { return m_error; }

    // The next entry, or nullptr at the end or after a failed read (then error() tells).
    const dirent* next();

private:
    void adopt(int fd);

    DIR* m_dir = nullptr;
    int m_fd = -1;
    int m_error = 0;
};
