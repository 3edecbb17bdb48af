#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace scrivio {

// How much a DICT server may send and how long it may stay silent before a request gives up.
struct DictLimits {
    qint64 maxReplyBytes = qint64{1024} * 1024; // all the lines answering one command
    qint64 maxLineBytes = qint64{64} * 1024;
    std::chrono::milliseconds idleTimeout{5000}; // no data for this long
    std::chrono::milliseconds connectTimeout{5000};
};

// Wakes a waiting coroutine when its socket has news: data, a state change or an error.
class DictSocketWaker : public QObject {
    Q_OBJECT
public:
    explicit DictSocketWaker(QTcpSocket *socket);
signals:
    void woke();
};

// One TCP connection to a DICT server, read a line at a time within the limits. Once it fails
// (timeout, a line or reply too long, the server gone) every read gives nothing and failure()
// says why in English; the connection is then already dropped.
class DictConnection {
public:
    struct Status {
        int code = 0;
        QString text; // the whole line, the code included
    };

    explicit DictConnection(DictLimits limits);
    ~DictConnection();
    DictConnection(const DictConnection &) = delete;
    DictConnection &operator=(const DictConnection &) = delete;

    QCoro::Task<bool> open(QString host, quint16 port);
    // Sends one command line (CRLF added) and starts counting the bytes of its reply.
    void send(const QByteArray &command);
    QCoro::Task<std::optional<QString>> readLine();
    // A status line: three digits, then text.
    QCoro::Task<std::optional<Status>> readStatus();
    // A text response up to its line of a single ".", dot-stuffing undone; with mimeHeader, the
    // MIME header before it and the blank line ending that header are skipped.
    QCoro::Task<std::optional<QStringList>> readText(bool mimeHeader);
    // Says QUIT and closes, or drops a connection that does not close in time.
    QCoro::Task<void> close();
    void abort();

    bool failed() const { return !m_failure.isEmpty(); }
    QString failure() const { return m_failure; }

private:
    void fail(const QString &reason);
    QCoro::Task<bool> wait(std::chrono::milliseconds timeout);

    DictLimits m_limits;
    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<DictSocketWaker> m_waker;
    QByteArray m_buffer;
    qint64 m_replyBytes = 0;
    QString m_failure;
};

} // namespace scrivio
