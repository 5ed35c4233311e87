#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The entries of one folder that were opened, and that were renamed into it, from the moment
// the watch began: what a test sees of how often a file was read or replaced, without any hook
// in the code under test.
class FolderEvents {
public:
    explicit FolderEvents(const QString& folder);
    ~FolderEvents();
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    // Takes in the events so far.
    void read();

    // One name per event.
    QList<QByteArray> opened;
    QList<QByteArray> movedIn;
    // The kernel dropped events: too many came to count them.
    bool overflowed = false;

private:
    int m_fd;
};
