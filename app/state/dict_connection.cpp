/*
 * Runs one DICT conversation over a TCP socket as coroutines. Bytes go from the socket into
 * m_buffer, readLine() cuts lines from it, and readStatus() and readText() are built on those
 * lines. Each pause goes through wait(), which ends on whatever news the socket has, so its
 * callers loop and look at the state again. The first failure is kept in m_failure and drops the
 * socket; after it send() does nothing and reads return nothing. Call open() first, then read each
 * reply to its end before the next send().
 */
#include "dict_connection.h"

#include <qcoro/qcorosignal.h>

#include <QElapsedTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace scrivio {

DictSocketWaker::DictSocketWaker(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::readyRead, this, &DictSocketWaker::woke);
    // A successful connect brings neither data nor an error, so open() needs this signal to wake
    // before its timeout.
    connect(socket, &QTcpSocket::stateChanged, this, &DictSocketWaker::woke);
    connect(socket, &QTcpSocket::errorOccurred, this, &DictSocketWaker::woke);
}

DictConnection::DictConnection(DictLimits limits)
    : m_limits(limits)
    , m_socket(std::make_unique<QTcpSocket>())
    , m_waker(std::make_unique<DictSocketWaker>(m_socket.get()))
{
    // Qt stops taking data from the system once this much waits unread, so a flood cannot
    // grow the buffer faster than the limits are checked.
    m_socket->setReadBufferSize(std::max<qint64>(m_limits.maxLineBytes, 4096) + 2);
}

DictConnection::~DictConnection()
{
    // The waker goes first: abort() changes the socket's state, and the signal could otherwise
    // resume a coroutine that uses this object while it is being destroyed.
    m_waker.reset();
    m_socket->abort();
}

QCoro::Task<bool> DictConnection::wait(std::chrono::milliseconds timeout)
{
    // Empty when the time ran out; a wake says only that something happened, not what.
    const auto woke = co_await qCoro(m_waker.get(), &DictSocketWaker::woke, timeout);
    co_return woke.has_value();
}

QCoro::Task<bool> DictConnection::open(QString host, quint16 port)
{
    m_socket->connectToHost(host, port);
    QElapsedTimer clock;
    clock.start();
    while (m_socket->state() != QAbstractSocket::ConnectedState) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState) {
            fail(m_socket->errorString());
            co_return false;
        }
        // Name lookup and connecting each wake the loop, so only the rest of the time is waited
        // for: with a limit of 5000 ms and 1200 ms gone, 3800 ms.
        const auto left = m_limits.connectTimeout - std::chrono::milliseconds(clock.elapsed());
        bool woke = false;
        if (left > 0ms)
            woke = co_await wait(left);
        if (!woke) {
            fail(u"no connection within %1 ms"_s.arg(m_limits.connectTimeout.count()));
            co_return false;
        }
    }
    co_return true;
}

void DictConnection::send(const QByteArray &command)
{
    if (failed())
        return;
    // Only the count restarts. Bytes still in m_buffer stay there and would be read as the start
    // of the new reply.
    m_replyBytes = 0;
    m_socket->write(command + "\r\n");
}

void DictConnection::fail(const QString &reason)
{
    // The first reason stands, since later errors may only follow from the drop below.
    if (m_failure.isEmpty())
        m_failure = reason;
    abort();
}

void DictConnection::abort()
{
    // Sets no failure itself; a waiting reader wakes on the state change and finds the socket no
    // longer connected.
    m_socket->abort();
}

QCoro::Task<std::optional<QString>> DictConnection::readLine()
{
    while (!failed()) {
        const qsizetype end = m_buffer.indexOf('\n');
        // Without a line end the whole buffer counts as the line so far, so an endless line fails
        // before it is complete.
        const qsizetype length = end < 0 ? m_buffer.size() : end;
        const bool cr = length > 0 && m_buffer[length - 1] == '\r';
        // The CR is not counted: with the default limit, 65536 bytes plus CR LF pass and 65537
        // fail.
        if (length - (cr ? 1 : 0) > m_limits.maxLineBytes) {
            fail(u"a reply line is longer than %1 bytes"_s.arg(m_limits.maxLineBytes));
            break;
        }
        // Counts the lines already handed out plus this one with its line end, or plus all that is
        // buffered while the line is incomplete.
        if (m_replyBytes + (end < 0 ? m_buffer.size() : end + 1) > m_limits.maxReplyBytes) {
            fail(u"the reply is longer than %1 bytes"_s.arg(m_limits.maxReplyBytes));
            break;
        }
        if (end >= 0) {
            m_replyBytes += end + 1;
            // Decoded only once the line is whole, so a character split between two reads comes
            // out intact.
            const QString line = QString::fromUtf8(m_buffer.constData(), length - (cr ? 1 : 0));
            m_buffer.remove(0, end + 1);
            co_return line;
        }
        // Asked before the state, so that data which arrived just ahead of a close is still read.
        if (m_socket->bytesAvailable() > 0) {
            m_buffer += m_socket->readAll();
            continue;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            fail(u"the server closed the connection in the middle of a reply"_s);
            break;
        }
        // The idle time starts anew at each wait: it limits one silence, not the length of the
        // whole reply.
        if (!co_await wait(m_limits.idleTimeout))
            fail(u"the server sent nothing for %1 ms"_s.arg(m_limits.idleTimeout.count()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<DictConnection::Status>> DictConnection::readStatus()
{
    const std::optional<QString> line = co_await readLine();
    if (!line)
        co_return std::nullopt;
    bool isNumber = false;
    const int code = line->left(3).toInt(&isNumber);
    // "220 ready" and a bare "220" pass; "22" is a number but too short, and "2200" has no space
    // after its third digit.
    if (!isNumber || line->size() < 3 || (line->size() > 3 && line->at(3) != u' ')) {
        fail(u"the server's reply is no DICT status line: %1"_s.arg(line->left(80)));
        co_return std::nullopt;
    }
    co_return Status{code, *line};
}

QCoro::Task<std::optional<QStringList>> DictConnection::readText(bool mimeHeader)
{
    QStringList lines;
    bool inHeader = mimeHeader;
    bool first = true;
    while (true) {
        std::optional<QString> line = co_await readLine();
        if (!line)
            co_return std::nullopt;
        // Tested before the header and the dots, so a lone "." ends the text even inside a header,
        // while ".." is a text line.
        if (*line == u"."_s)
            break;
        if (inHeader) {
            // A header is "Name: value" lines up to a blank one; a server that sends none at
            // all is taken at its text.
            if (line->isEmpty()) {
                inHeader = false;
                first = false;
                continue;
            }
            const qsizetype colon = line->indexOf(u':');
            // "Content-Type: text/plain" counts as a header line; "see also: tree" has a space
            // before its colon, so it ends the header and is kept as text.
            const bool looksLikeHeader = colon > 0 && !line->left(colon).contains(u' ');
            const bool continuation = !first && (line->startsWith(u' ') || line->startsWith(u'\t'));
            if (looksLikeHeader || continuation) {
                first = false;
                continue;
            }
            inHeader = false;
        }
        first = false;
        if (line->startsWith(u".."_s))
            line->remove(0, 1);
        lines.append(*line);
    }
    co_return lines;
}

QCoro::Task<void> DictConnection::close()
{
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->write("QUIT\r\n");
        m_socket->disconnectFromHost(); // after what is still to write
    }
    QElapsedTimer clock;
    clock.start();
    // At most a second, or less when the idle limit is shorter; with the default of 5000 ms it is
    // 1000 ms.
    const auto grace = std::min<std::chrono::milliseconds>(m_limits.idleTimeout, 1000ms);
    while (m_socket->state() != QAbstractSocket::UnconnectedState) {
        const auto left = grace - std::chrono::milliseconds(clock.elapsed());
        if (left <= 0ms)
            break;
        if (!co_await wait(left))
            break;
    }
    abort();
}

} // namespace scrivio
