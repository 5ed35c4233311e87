#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, handed to the main thread as a signal, so that the session
// ending, a Ctrl+C in a terminal or a closed terminal ends the program as its own Quit does
// (jobs cancelled, partial files removed, settings written). The handler only writes the
// signal's number into a pipe; everything else happens on the main thread. One per process.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    // Puts the default actions back.
    ~QuitSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};
