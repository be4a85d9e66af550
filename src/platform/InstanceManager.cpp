#include "InstanceManager.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

InstanceManager *listeningGuard = nullptr;

// A hand-over is a command line; anything larger is not one of ours.
constexpr qint64 maxMessageBytes = 64 * 1024;
const char answer = '1';

QString displayName()
{
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    return wayland.isEmpty() ? qEnvironmentVariable("DISPLAY") : wayland;
}

QString userName()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
}

// The runtime folder is private to the user; the name stays short enough for a socket path.
QString guardPath(const QString &key)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QByteArray identity = (key + QLatin1Char('\n') + userName() + QLatin1Char('\n') + displayName()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("peplar-") + QString::fromLatin1(hash));
}

} // namespace

InstanceManager::InstanceManager(const QString &key, QObject *parent)
    : QObject(parent)
    , m_serverName(guardPath(key))
    , m_lock(m_serverName + QStringLiteral(".lock"))
    , m_server(std::make_unique<QLocalServer>())
{
    // Only a dead holder makes the lock stale, however long the first copy runs.
    m_lock.setStaleLockTime(0);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &InstanceManager::acceptConnections);
}

InstanceManager::~InstanceManager()
{
    if (listeningGuard == this)
        listeningGuard = nullptr;
    m_server->close();
}

InstanceManager *InstanceManager::current()
{
    return listeningGuard;
}

QString InstanceManager::defaultKey()
{
    return QStringLiteral("Peplar_Safrin already running");
}

InstanceManager::Outcome InstanceManager::claim(const QStringList &commandLine, int waitMs)
{
    // The lock holder may still be on its way to listening: try again until the deadline.
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (m_lock.tryLock(0))
            return listen() ? Outcome::First : Outcome::Unanswered;
        if (handOver(commandLine, int(deadline.remainingTime())))
            return Outcome::HandedOver;
        if (deadline.hasExpired()) {
            qWarning("InstanceManager: another copy holds %s but does not answer", qPrintable(m_serverName));
            return Outcome::Unanswered;
        }
        QThread::msleep(50);
    }
}

bool InstanceManager::listen()
{
    // A copy that died leaves its socket file behind; the lock says it is ours now.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        qWarning("InstanceManager: cannot listen on %s: %s", qPrintable(m_serverName),
                 qPrintable(m_server->errorString()));
        m_lock.unlock();
        return false;
    }
    listeningGuard = this;
    return true;
}

bool InstanceManager::handOver(const QStringList &commandLine, int waitMs) const
{
    const QDeadlineTimer deadline(qMax(waitMs, 0));
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << commandLine;
    socket.write(message);
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char reply = 0;
    socket.getChar(&reply);
    return reply == answer;
}

void InstanceManager::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readCommandLine(socket); });
    }
}

void InstanceManager::readCommandLine(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > maxMessageBytes) {
        socket->abort();
        return;
    }
    QDataStream in(socket);
    in.setVersion(QDataStream::Qt_6_4);
    in.startTransaction();
    QStringList commandLine;
    in >> commandLine;
    if (!in.commitTransaction())
        return; // the rest is still on its way
    // Answer first: the later start ends while this copy comes to the front.
    socket->putChar(answer);
    socket->flush();
    if (m_callback)
        m_callback(commandLine);
}
