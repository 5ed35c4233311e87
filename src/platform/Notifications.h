#pragma once

#include <QObject>

// The process-wide hub of the in-process notifications "Tarrow.filesChanged" and
// "Tarrow.pinsChanged". Posting is allowed from any thread; the signals are always
// delivered on the main thread.
class Notifications : public QObject {
    Q_OBJECT
public:
    static Notifications& shared();

    void postFilesChanged();
    void postPinsChanged();

Q_SIGNALS:
    void filesChanged();
    void pinsChanged();

private:
    Notifications();
};
