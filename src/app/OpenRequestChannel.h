#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

class QLocalSocket;

// The per-user channel through which a second start of Pelmora hands its open requests to the
// instance already running. A request is a list of absolute paths, an empty list asking the
// running instance to reopen, with the second start's proof of the user's action so that the
// window it brings up may take the focus.
class OpenRequestChannel : public QObject {
    Q_OBJECT
public:
    explicit OpenRequestChannel(QObject* parent = nullptr);

    // The socket's path, in the user's private runtime folder.
    static QString serverName();

    // Hands `paths` and `activationToken` to a running instance; true once it has taken them.
    static bool handOff(const QStringList& paths, const QByteArray& activationToken);

    // Starts taking requests; replaces a socket that a run which ended abruptly left behind.
    // False when another instance listens already or the socket cannot be made.
    bool listen();

    // The largest request accepted, so a stray client cannot make the instance hoard memory.
    static constexpr qint64 kMaxRequestBytes = 4 * 1024 * 1024;

Q_SIGNALS:
    void received(const QStringList& paths, const QByteArray& activationToken);

private:
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer m_server;
};
