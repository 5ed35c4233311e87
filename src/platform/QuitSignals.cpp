/*
 * Turns the termination signals into a Qt signal on the main thread through a pipe. The
 * constructor makes a non-blocking pipe and installs a handler that writes each signal's number
 * into it. A socket notifier on the read end wakes the main thread, which drains the pipe and
 * emits received once per byte. The destructor puts the default actions back before it closes both
 * ends.
 */
#include "QuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end, read by the handler: a plain int is all a handler may safely touch.
volatile sig_atomic_t writeEnd = -1;

void handle(int signalNumber)
{
    // write may change errno, and the interrupted code must find it as it left it.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a wake-up; dropping this byte loses nothing.
    [[maybe_unused]] const ssize_t written = write(writeEnd, &number, 1);
    errno = savedErrno;
}

void setAction(void (*action)(int))
{
    struct sigaction request {};
    request.sa_handler = action;
    sigemptyset(&request.sa_mask);
    request.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        sigaction(signalNumber, &request, nullptr);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent)
    : QObject(parent)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("No pipe for the quit signals; they keep their default action.");
        return;
    }
    writeEnd = ends[1];
    m_notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);
    setAction(handle);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    // Defaults come back first, so no handler writes to a pipe end that is being closed.
    setAction(SIG_DFL);
    const int readEnd = int(m_notifier->socket());
    delete m_notifier;
    close(readEnd);
    close(writeEnd);
    writeEnd = -1;
}

void QuitSignals::drain()
{
    unsigned char numbers[16];
    ssize_t count = 0;
    // The read end is non-blocking, so the loop stops once the pipe is empty instead of waiting
    // for more.
    while ((count = read(int(m_notifier->socket()), numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT received(numbers[i]);
    }
}
