/*
 * Watches one folder through a non-blocking inotify descriptor for opens and for entries moved
 * into it. read() drains every queued event into the public lists and returns once the descriptor
 * has nothing left.
 */
#include "FolderEvents.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

FolderEvents::FolderEvents(const QString& folder)
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_MOVED_TO);
}

FolderEvents::~FolderEvents()
{
    ::close(m_fd);
}

void FolderEvents::read()
{
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t got = 0;
    while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // An event about the watched folder itself carries no name, so it is recorded as an
            // empty name.
            const QByteArray name = event->len ? QByteArray(event->name) : QByteArray();
            if (event->mask & IN_Q_OVERFLOW)
                overflowed = true;
            else if (event->mask & IN_OPEN)
                opened.append(name);
            else if (event->mask & IN_MOVED_TO)
                movedIn.append(name);
            // Each record is a fixed header followed by len bytes of padded name, so the next
            // record starts after both.
            at += sizeof(inotify_event) + event->len;
        }
    }
}
