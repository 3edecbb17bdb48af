/*
 * Runs each dictionary request as one coroutine: runDefine() and runDatabases() drive a
 * DictRequest through its steps and log the outcome. DictRequest sends one command at a time and
 * reads its whole reply before the next, since a reply does not say which command it answers. The
 * steps mostly return whether to go on, while results and the reason of a failure gather in one
 * DictAnswer. open() comes first, and close() follows even when a step failed. An unusable word or
 * server address ends with a reason before anything is sent.
 */
#include "dict_client.h"

#include "state/dict_syntax.h"
#include "utils/logger_utils.h"

#include <QHostAddress>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace scrivio {

// The switch has no default, so a compiler can warn about a status added later; failed shares the
// final return.
QString dictStatusText(DictAnswer::Status status)
{
    switch (status) {
    case DictAnswer::Status::found:
        return u"found"_s;
    case DictAnswer::Status::noMatch:
        return u"noMatch"_s;
    case DictAnswer::Status::noServer:
        return u"noServer"_s;
    case DictAnswer::Status::failed:
        break;
    }
    return u"failed"_s;
}

namespace {

constexpr qsizetype kMaxCommandBytes = 1024; // what a server must accept at least
constexpr int kShownReplyLength = 160;

QString hostAndPort(const QString &host, quint16 port)
{
    // An IPv6 host gets brackets to keep its colons apart from the port's: "::1" with 2628 becomes
    // "[::1]:2628".
    return (host.contains(u':') ? u'[' + host + u']' : host) + u':' + QString::number(port);
}

QString statusMessage(const DictConnection::Status &status, const QString &server)
{
    // The server chooses the length of its reply text, so only the first 160 characters go into a
    // message.
    const QString reply = status.text.left(kShownReplyLength);
    switch (status.code) {
    case 420:
        return u"The dictionary server at %1 is temporarily unavailable (%2)"_s.arg(server, reply);
    case 421:
        return u"The dictionary server at %1 is shutting down (%2)"_s.arg(server, reply);
    case 530:
        return u"The dictionary server at %1 refused access (%2)"_s.arg(server, reply);
    case 550:
        return u"The dictionary server at %1 has no such database (%2)"_s.arg(server, reply);
    case 551:
        return u"The dictionary server at %1 has no such match strategy (%2)"_s.arg(server, reply);
    case 500:
    case 501:
    case 502:
    case 503:
        return u"The dictionary server at %1 did not accept the command (%2)"_s.arg(server, reply);
    default:
        return u"Unexpected reply from the dictionary server at %1 (%2)"_s.arg(server, reply);
    }
}

// One request on its own connection; what went wrong is kept in answer.
class DictRequest {
public:
    // An address that cannot be parsed leaves m_host empty, which open() reports as a failure;
    // m_answer.server then keeps the text as it was given, for the message.
    DictRequest(const QString &server, DictLimits limits)
        : m_connection(limits)
    {
        m_answer.server = server;
        if (const auto parsed = DictClient::parseServer(server)) {
            m_host = parsed->first;
            m_port = parsed->second;
            m_answer.server = hostAndPort(m_host, m_port);
        }
    }

    DictAnswer &answer() { return m_answer; }

    // Replaces status and message but leaves definitions and suggestions alone: a request that
    // breaks off at the third definition answers failed and still holds the first two.
    void fail(DictAnswer::Status status, const QString &message)
    {
        m_answer.status = status;
        m_answer.message = message;
    }

    // Connected, greeted and named; MIME headers on when offered.
    QCoro::Task<bool> open()
    {
        if (m_host.isEmpty()) {
            fail(DictAnswer::Status::failed, u"Not a dictionary server address: %1"_s.arg(m_answer.server));
            co_return false;
        }
        if (!co_await m_connection.open(m_host, m_port)) {
            // The connection's own reason is kept for the log only; the answer's message just says
            // that no server was there.
            m_noServerReason = m_connection.failure();
            fail(DictAnswer::Status::noServer, u"No dictionary server at %1"_s.arg(m_answer.server));
            co_return false;
        }
        const auto banner = co_await status();
        if (!banner)
            co_return false;
        if (banner->code != 220) {
            fail(DictAnswer::Status::failed, statusMessage(*banner, m_answer.server));
            co_return false;
        }
        const bool mime = dict_syntax::bannerOffers(banner->text, u"mime");
        // A server that does not know either command still answers the rest.
        co_await command("CLIENT \"Scrivio\"", 250);
        // Not sent once CLIENT has ended in a failure. m_mime becomes true only when the server
        // accepts the option, since only then do its texts begin with MIME headers.
        if (mime && !m_connection.failed() && m_answer.message.isEmpty())
            m_mime = co_await command("OPTION MIME", 250);
        // An empty message means that nothing has failed so far. A 500 to CLIENT leaves it empty
        // and the request goes on; a 421 fills it and ends the request here.
        co_return !m_connection.failed() && m_answer.message.isEmpty();
    }

    // DEFINE; a match sets found with the definitions, none noMatch.
    QCoro::Task<bool> define(const QString &word, const QString &database)
    {
        m_connection.send("DEFINE " + dict_syntax::quoted(database) + ' ' + dict_syntax::quoted(word));
        const auto reply = co_await status();
        if (!reply)
            co_return false;
        // No match is a complete answer, so this returns true: the connection can take another
        // command, and runDefine() may try a different spelling or ask for suggestions.
        if (reply->code == 552) {
            fail(DictAnswer::Status::noMatch, u"No definition of the word in %1"_s.arg(database));
            co_return true;
        }
        if (reply->code != 150) {
            fail(DictAnswer::Status::failed, statusMessage(*reply, m_answer.server));
            co_return false;
        }
        // After 150 the server sends a 151 line and a text for each definition, then 250. The loop
        // ends at the 250 and does not rely on the count announced in the 150 line.
        while (true) {
            const auto next = co_await status();
            if (!next)
                co_return false;
            if (next->code == 250)
                break;
            if (next->code != 151) {
                fail(DictAnswer::Status::failed, statusMessage(*next, m_answer.server));
                co_return false;
            }
            const QStringList words = dict_syntax::splitLine(next->text);
            const auto text = co_await m_connection.readText(m_mime);
            if (!text) {
                failIncomplete();
                co_return false;
            }
            // value() gives an empty string for a missing word, so a 151 line with fewer fields
            // still yields a definition.
            m_answer.definitions.append({words.value(1), words.value(2), words.value(3), text->join(u'\n')});
        }
        // Set only after the closing 250. The message is cleared because an earlier define() on
        // this request may have left its noMatch reason there.
        m_answer.status = DictAnswer::Status::found;
        m_answer.message.clear();
        co_return true;
    }

    // MATCH; the words found are added to the suggestions once each. A strategy the server
    // does not know adds none.
    QCoro::Task<bool> match(const QString &word, const QString &database, QByteArray strategy)
    {
        // The strategy goes out unquoted, so callers must pass a single plain word such as "lev".
        m_connection.send("MATCH " + dict_syntax::quoted(database) + ' ' + strategy + ' ' + dict_syntax::quoted(word));
        const auto reply = co_await status();
        if (!reply)
            co_return false;
        // Neither reply is followed by a text or a 250, so nothing is left to read and the next
        // strategy can be tried.
        if (reply->code == 552 || reply->code == 551)
            co_return true;
        if (reply->code != 152) {
            fail(DictAnswer::Status::failed, statusMessage(*reply, m_answer.server));
            co_return false;
        }
        const auto lines = co_await m_connection.readText(m_mime);
        if (!lines)
            co_return false;
        // The 250 after the list has to be read here, or the next command would take it for its
        // own reply.
        if (!co_await expectOk())
            co_return false;
        for (const QString &line : *lines) {
            const QString found = dict_syntax::splitLine(line).value(1);
            // The same word can come from several databases and from both strategies. The first
            // occurrence keeps its place, so the order of the match() calls is the order of the
            // suggestions.
            if (!found.isEmpty() && !m_answer.suggestions.contains(found))
                m_answer.suggestions.append(found);
        }
        co_return true;
    }

    // SHOW DB; none when the server has none.
    QCoro::Task<std::optional<QList<DictDatabase>>> showDatabases()
    {
        m_connection.send("SHOW DB");
        const auto reply = co_await status();
        if (!reply)
            co_return std::nullopt;
        // An empty list means that the server answered and has no databases; nullopt means that
        // the request failed.
        if (reply->code == 554)
            co_return QList<DictDatabase>{};
        if (reply->code != 110) {
            fail(DictAnswer::Status::failed, statusMessage(*reply, m_answer.server));
            co_return std::nullopt;
        }
        const auto lines = co_await m_connection.readText(m_mime);
        if (!lines)
            co_return std::nullopt;
        if (!co_await expectOk())
            co_return std::nullopt;
        QList<DictDatabase> found;
        for (const QString &line : *lines) {
            const QStringList words = dict_syntax::splitLine(line);
            // "--exit--" marks where a search of "*" stops: no database of its own.
            if (!words.isEmpty() && words[0] != u"--exit--"_s)
                found.append({words[0], words.value(1)});
        }
        co_return found;
    }

    QCoro::Task<void> close() { co_await m_connection.close(); }

    QString logReason() const { return m_noServerReason.isEmpty() ? m_answer.message : m_noServerReason; }

private:
    // Records the failure when no status line arrives, so callers need only return.
    QCoro::Task<std::optional<DictConnection::Status>> status()
    {
        auto reply = co_await m_connection.readStatus();
        if (!reply)
            failIncomplete();
        co_return reply;
    }

    // A command whose only answer is a status line; the server going away (420, 421) fails
    // the request.
    QCoro::Task<bool> command(QByteArray line, int expected)
    {
        // False does not by itself mean failure: a refused command leaves the answer untouched,
        // and open() tells the cases apart by the message.
        m_connection.send(line);
        const auto reply = co_await status();
        if (!reply)
            co_return false;
        if (reply->code == expected)
            co_return true;
        if (reply->code == 420 || reply->code == 421)
            fail(DictAnswer::Status::failed, statusMessage(*reply, m_answer.server));
        co_return false;
    }

    QCoro::Task<bool> expectOk()
    {
        const auto reply = co_await status();
        if (!reply)
            co_return false;
        if (reply->code != 250) {
            fail(DictAnswer::Status::failed, statusMessage(*reply, m_answer.server));
            co_return false;
        }
        co_return true;
    }

    void failIncomplete()
    {
        fail(DictAnswer::Status::failed,
             u"No complete reply from the dictionary server at %1: %2"_s.arg(m_answer.server, m_connection.failure()));
    }

    DictConnection m_connection;
    DictAnswer m_answer;
    QString m_host;
    quint16 m_port = 0;
    bool m_mime = false;
    QString m_noServerReason;
};

// The word and database as they will be sent, or the reason they cannot be.
struct Query {
    QString word;
    QString database;
    QString problem;
};

// The database is filled in before the length check because it counts towards the length. A query
// with a problem must not be sent.
Query cleanQuery(const QString &word, const QString &database)
{
    Query query{dict_syntax::cleanArgument(word), dict_syntax::cleanArgument(database), {}};
    if (query.database.isEmpty())
        query.database = u"*"_s;
    if (query.word.isEmpty())
        query.problem = u"No word to look up"_s;
    else if (dict_syntax::quoted(query.word).size() + dict_syntax::quoted(query.database).size() + 16
             > kMaxCommandBytes)
        query.problem = u"The word is too long to look up"_s;
    return query;
}

void logAnswer(const QString &kind, const Query &query, const DictAnswer &answer, const QString &reason)
{
    QString line = u"Dict %1 \"%2\" in %3 at %4: %5"_s.arg(kind, query.word, query.database, answer.server,
                                                           dictStatusText(answer.status));
    if (answer.status == DictAnswer::Status::found)
        line += u", %1 definitions"_s.arg(answer.definitions.size());
    else if (answer.status == DictAnswer::Status::noMatch)
        line += u", %1 suggestions"_s.arg(answer.suggestions.size());
    else
        line += u": "_s + reason;
    LoggerUtils::d(line);
}

// The strings are taken by value so that they live in the coroutine's frame; DictRequest's steps
// take references, which must stay valid across each suspension.
QCoro::Task<DictAnswer> runDefine(QString server, DictLimits limits, QString word, QString database, bool suggest)
{
    const QString kind = suggest ? u"look-up"_s : u"DEFINE"_s;
    const Query query = cleanQuery(word, database);
    DictRequest request(server, limits);
    if (!query.problem.isEmpty()) {
        request.fail(DictAnswer::Status::failed, query.problem);
        logAnswer(kind, query, request.answer(), query.problem);
        co_return request.answer();
    }
    // Each co_await stands alone: GCC 12 mishandles one inside a short-circuit condition.
    bool going = co_await request.open();
    // Once going is false the remaining steps are skipped, but closing and logging still run.
    if (going)
        going = co_await request.define(query.word, query.database);
    // A word capitalised at the start of a sentence ("The") is in the dictionary in small
    // letters; a server whose index keeps case finds it only so. dictd folds case itself.
    const QString lowered = query.word.toLower();
    // A word already in small letters is not asked for twice: "house" with no match goes straight
    // on to the suggestions.
    if (going && lowered != query.word && request.answer().status == DictAnswer::Status::noMatch)
        going = co_await request.define(lowered, query.database);
    if (going && suggest && request.answer().status == DictAnswer::Status::noMatch) {
        const QString noMatch = request.answer().message;
        // Suggestions are sought for the word as typed. "lev" runs first, so its words stand ahead
        // of those that "prefix" adds.
        going = co_await request.match(query.word, query.database, "lev");
        if (going)
            going = co_await request.match(query.word, query.database, "prefix");
        if (going)
            request.fail(DictAnswer::Status::noMatch, noMatch);
    }
    co_await request.close();
    logAnswer(kind, query, request.answer(), request.logReason());
    co_return request.answer();
}

QCoro::Task<QList<DictDatabase>> runDatabases(QString server, DictLimits limits)
{
    DictRequest request(server, limits);
    std::optional<QList<DictDatabase>> found;
    if (co_await request.open())
        found = co_await request.showDatabases();
    co_await request.close();
    if (found)
        LoggerUtils::d(u"Dict SHOW DB at %1: %2 databases"_s.arg(request.answer().server).arg(found->size()));
    else
        LoggerUtils::d(u"Dict SHOW DB at %1: %2"_s.arg(request.answer().server, request.logReason()));
    // The caller gets an empty list both for a failed request and for a server without databases;
    // only the log tells them apart.
    co_return found.value_or(QList<DictDatabase>{});
}

} // namespace

DictClient::DictClient(QString server, QObject *parent)
    : DictClient(std::move(server), DictLimits{}, parent)
{
}

DictClient::DictClient(QString server, DictLimits limits, QObject *parent)
    : QObject(parent)
    , m_server(std::move(server))
    , m_limits(limits)
{
}

// The number of colons decides the form: "localhost" has none and gets port 2628, "localhost:2629"
// has one and is split there, and "::1" has more and must be an IPv6 address. Brackets are checked
// first, since "[::1]:2629" would otherwise count as a bare address.
std::optional<std::pair<QString, quint16>> DictClient::parseServer(const QString &server)
{
    const QString text = server.trimmed();
    QString host = text;
    std::optional<QString> port;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return std::nullopt;
            port = rest.mid(1);
        }
        // Brackets are accepted around IPv6 addresses only, so "[localhost]:2628" is turned away.
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
    } else if (text.count(u':') == 1) {
        host = text.section(u':', 0, 0);
        // A colon with nothing after it sets port to an empty string, which is rejected below;
        // only a missing colon leaves it unset and selects the default.
        port = text.section(u':', 1);
    } else if (text.count(u':') > 1) {
        // A bare IPv6 address cannot carry a port: "[address]:port" does.
        if (QHostAddress(text).protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
    }
    if (host.isEmpty())
        return std::nullopt;
    for (const QChar c : std::as_const(host)) {
        // Turns away text that is more than a host, such as "user@host" or "host/path".
        if (c.isSpace() || c == u'/' || c == u'@' || c.category() == QChar::Other_Control)
            return std::nullopt;
    }
    if (!port)
        return std::pair{host, kDefaultPort};
    // Checked before converting, so that a sign or a space in the port is rejected.
    const bool digitsOnly =
        !port->isEmpty() && std::all_of(port->cbegin(), port->cend(), [](QChar c) { return c.isDigit(); });
    // toUInt() gives 0 for a number too large for uint, so "99999999999" is rejected along with
    // port 0, and "65536" by the upper limit.
    const uint value = digitsOnly ? port->toUInt() : 0;
    if (value == 0 || value > 65535)
        return std::nullopt;
    return std::pair{host, quint16(value)};
}

QCoro::Task<DictAnswer> DictClient::lookUp(QString word, QString database)
{
    // Not a coroutine itself: m_server and m_limits are copied into runDefine()'s frame here, so
    // the running task never reaches back to this object.
    return runDefine(m_server, m_limits, std::move(word), std::move(database), true);
}

QCoro::Task<DictAnswer> DictClient::define(QString word, QString database)
{
    return runDefine(m_server, m_limits, std::move(word), std::move(database), false);
}

QCoro::Task<QList<DictDatabase>> DictClient::databases()
{
    return runDatabases(m_server, m_limits);
}

} // namespace scrivio
