#include "single_instance.h"

#include "utils/logger_utils.h"
#include "utils/private_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 3000;
// Waits for the other start deciding at the same moment; a crashed holder's lock is stale at once.
constexpr int kLockTimeoutMs = 5000;
// A start's arguments are small; anything larger on the socket is not one.
constexpr qint64 kMaxMessageBytes = qint64{64} * 1024;
constexpr std::chrono::seconds kReceiveTimeout{5};
constexpr const char *kLockFileName = "instance.lock";

QString profileKey(const QString &profileFolder)
{
    QString path = QDir::cleanPath(QDir(profileFolder).absolutePath());
#ifdef Q_OS_WIN
    path = path.toLower(); // one folder, however its name is cased
#endif
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace

SingleInstance::SingleInstance(QString profileFolder, QObject *parent)
    : QObject(parent)
    , m_profileFolder(std::move(profileFolder))
    , m_name(serverName(m_profileFolder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &profileFolder)
{
    const QString name = u"scrivio-"_s + profileKey(profileFolder);
#ifdef Q_OS_WIN
    return name; // a named pipe; it goes when its last holder ends
#else
    // A socket file in the user's own runtime folder, short enough for a socket address.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(name);
#endif
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments)
{
    // Held only while deciding: two starts at once take turns, and the second finds the first.
    QLockFile lock(QDir(m_profileFolder).filePath(QLatin1String(kLockFileName)));
    lock.setStaleLockTime(0); // stale only when its holder is gone
    const bool locked = makePrivateFolder(m_profileFolder) && lock.tryLock(kLockTimeoutMs);
    if (!locked)
        LoggerUtils::d(u"single instance: no lock, error "_s + QString::number(lock.error()));

    if (handOver(arguments))
        return Role::HandedOver;
    listen();
    return Role::First;
}

bool SingleInstance::handOver(const QStringList &arguments)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false; // nobody there, or a socket left by a run that ended without closing it
#ifdef Q_OS_WIN
    // The running one may bring its window to the front only with the user's start's leave.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    const QByteArray message = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    socket.write(message);
    bool written = true;
    while (written && socket.bytesToWrite() > 0)
        written = socket.waitForBytesWritten(kWriteTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWriteTimeoutMs);
    if (!written) {
        // The profile is in use all the same: starting a second run would lose scans.
        LoggerUtils::d(u"single instance: hand over failed: "_s + socket.errorString());
    }
    return true;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered: a socket file still there was left by a run that crashed.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name)) {
        LoggerUtils::d(u"single instance: listen failed: "_s + m_server->errorString());
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        socket->setProperty("message", QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            receive(socket);
            const QByteArray message = socket->property("message").toByteArray();
            socket->deleteLater();
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(message, &error);
            if (!document.isArray()) {
                LoggerUtils::d(u"single instance: bad message: "_s + error.errorString());
                return;
            }
            QStringList arguments;
            for (const QJsonValue argument : document.array())
                arguments.append(argument.toString());
            emit anotherStart(arguments);
        });
        QTimer::singleShot(kReceiveTimeout, socket, [socket] { socket->abort(); });
        receive(socket);
    }
}

void SingleInstance::receive(QLocalSocket *socket)
{
    QByteArray message = socket->property("message").toByteArray();
    message += socket->read(kMaxMessageBytes + 1 - message.size());
    if (message.size() > kMaxMessageBytes) {
        LoggerUtils::d(u"single instance: message too long"_s);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setProperty("message", message);
}

} // namespace scrivio
