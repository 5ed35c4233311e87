/*
 * Carries open requests from a second start of the program to the running one over a local socket.
 * The second start calls handOff, which writes a four-byte length, then the streamed paths and
 * activation token, and waits for one acknowledgement byte. The running instance calls listen.
 * Then accept arms each new connection, and read waits for the whole message, checks it,
 * acknowledges it and emits received.
 */
#include "OpenRequestChannel.h"

#include "platform/Paths.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {

// How long either side waits for the other before giving up on a request.
constexpr int kConnectTimeoutMs = 1000;
// handOff waits this long for its write and again for each wait on the acknowledgement; accept
// also aborts any connection still open after it.
constexpr int kRequestTimeoutMs = 5000;
constexpr char kAcknowledgement = '\x01';
// Both sides set this version on the payload stream so the list and token decode as they were
// encoded; the length header is a bare quint32 and needs none.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

// An empty list passes, which is the reopen request; a single path whose canonical form is empty
// rejects the whole request.
bool isValidRequest(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (Paths::canonical(path).isEmpty())
            return false;
    }
    return true;
}

} // namespace

OpenRequestChannel::OpenRequestChannel(QObject* parent)
    : QObject(parent)
{
    // Only the user who runs Pelmora may hand it paths to open.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &OpenRequestChannel::accept);
}

QString OpenRequestChannel::serverName()
{
    // Qt makes this folder private to the user (mode 0700) when XDG_RUNTIME_DIR is unset.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(QStringLiteral("pelmora.socket"));
}

bool OpenRequestChannel::handOff(const QStringList& paths, const QByteArray& activationToken)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    QByteArray payload;
    {
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream.setVersion(kStreamVersion);
        stream << paths << activationToken;
    }
    QByteArray request;
    {
        QDataStream stream(&request, QIODevice::WriteOnly);
        stream << static_cast<quint32>(payload.size());
    }
    request.append(payload);
    socket.write(request);
    if (!socket.waitForBytesWritten(kRequestTimeoutMs))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kRequestTimeoutMs))
            return false;
    }
    return socket.read(1) == QByteArray(1, kAcknowledgement);
}

bool OpenRequestChannel::listen()
{
    const QString name = serverName();
    if (m_server.listen(name))
        return true;
    // Any other failure is final; only a name already taken may be a socket left by a run that
    // ended abruptly.
    if (m_server.serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalSocket probe;
    probe.connectToServer(name);
    // An answer means a live instance owns the name, so this start must hand off instead of
    // listening.
    if (probe.waitForConnected(kConnectTimeoutMs))
        return false;
    QLocalServer::removeServer(name);
    return m_server.listen(name);
}

void OpenRequestChannel::accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kRequestTimeoutMs, socket, &QLocalSocket::abort);
    }
}

void OpenRequestChannel::read(QLocalSocket* socket)
{
    constexpr qint64 headerBytes = sizeof(quint32);
    // Runs at every readyRead; peek leaves the header buffered until the whole message is there,
    // so a later call reads it again.
    if (socket->bytesAvailable() < headerBytes)
        return;
    quint32 length = 0;
    {
        QDataStream header(socket->peek(headerBytes));
        header >> length;
    }
    // Checked before waiting for the body: a header claiming 4 MiB plus one byte is aborted at
    // once rather than buffered.
    if (length > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < headerBytes + length)
        return;
    socket->skip(headerBytes);
    QDataStream stream(socket->read(length));
    stream.setVersion(kStreamVersion);
    QStringList paths;
    QByteArray activationToken;
    stream >> paths >> activationToken;
    if (stream.status() != QDataStream::Ok || !isValidRequest(paths)) {
        socket->abort();
        return;
    }
    socket->write(QByteArray(1, kAcknowledgement));
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT received(paths, activationToken);
}
