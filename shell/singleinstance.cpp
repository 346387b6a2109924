#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace {

// How long a later copy tries to reach the first one, which may be between taking the lock
// and listening.
constexpr int ReachWithinMs = 3000;
constexpr int ConnectWaitMs = 250;

QString userName()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("USERNAME") : user;
}

} // namespace

QString instanceKey(const QString &configFile)
{
    const QFileInfo file(configFile);
    const QString path = file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
    const QByteArray identity = (userName() + u'\n' + QDir::homePath() + u'\n' + path).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha256);
    return u"cardsync-"_s + QString::fromLatin1(hash.toHex().left(24));
}

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent), m_name(key), m_lock(QDir::temp().filePath(key + u".lock"_s))
{
    // Only a lock whose process is gone is stale, however long the first copy runs.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim()
{
    if (m_lock.tryLock(0)) {
        listen();
        return Claim::First;
    }
    return askFirstCopy() ? Claim::Activated : Claim::NoAnswer;
}

void SingleInstance::listen()
{
    // A socket left by a copy that was killed would keep the name taken.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptRequests);
    // Without the socket this copy still works; later copies then say it is running.
    m_server->listen(m_name);
}

// A connection is the request itself: nothing needs to be read from it.
void SingleInstance::acceptRequests()
{
    bool requested = false;
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->disconnectFromServer();
        socket->deleteLater();
        requested = true;
    }
    if (requested)
        emit activationRequested();
}

bool SingleInstance::askFirstCopy() const
{
    QElapsedTimer waited;
    waited.start();
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(ConnectWaitMs)) {
            socket.disconnectFromServer();
            return true;
        }
        if (waited.elapsed() >= ReachWithinMs)
            return false;
        QThread::msleep(ConnectWaitMs);
    }
}
