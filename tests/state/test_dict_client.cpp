/*
 * Plays scripted sessions of the DICT protocol over a loopback connection and checks both what
 * DictClient returns and which lines it sent. FakeDictServer hands out its replies by position,
 * one for each line received, so a script has to follow the order of the client's commands. Server
 * and client share one thread, and QCoro::waitFor runs the event loop that lets both make
 * progress. The protocol test compares the recorded lines once the connection is over, because the
 * last of them may arrive after the answer.
 */
#include "state/dict_client.h"

#include <QPointer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace scrivio;

namespace {

// What the fake server says: its banner on a connection, then one reply for each line it
// receives (QUIT is always answered with 221 and a close).
struct Script {
    // Data rows fill these fields by position, as in Script{kBanner, {kOk}, 0, true}, so their
    // order has to stay as it is.
    QByteArray banner;
    // Once these are used up, further lines are recorded but get no answer, apart from QUIT. The
    // idle timeout cases rely on that.
    QByteArrayList replies;
    int chunk = 0;               // > 0: the bytes go out this many at a time, a moment apart
    // With no replies at all, the banner counts as the last one.
    bool closeAfterLast = false; // the server hangs up once its last reply is out
};

// A DICT server on 127.0.0.1 that plays a script and records the lines it was sent.
class FakeDictServer : public QObject {
public:
    explicit FakeDictServer(Script script)
        : m_script(std::move(script))
    {
        // With a chunk size of 1, one byte goes out per tick, about a millisecond apart.
        m_pacer.setInterval(1ms);
        connect(&m_pacer, &QTimer::timeout, this, &FakeDictServer::sendSome);
        connect(&m_server, &QTcpServer::newConnection, this, &FakeDictServer::accept);
        // Port 0 lets the system pick a free port, so tests running side by side do not collide. A
        // failure here marks the test as failed but just leaves the constructor.
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    }

    QString address() const { return u"127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    QByteArrayList received() const { return m_received; }
    int connections() const { return m_connections; }
    // The connection is over: whoever closed it, no socket is left open.
    bool finished() const
    {
        // The peer is null before the first connection as well as after the socket was deleted, so
        // the count is needed to tell "not yet" from "over".
        return m_connections > 0 && (!m_peer || m_peer->state() == QAbstractSocket::UnconnectedState);
    }

private:
    void accept()
    {
        // The socket stays owned by m_server. A further connection would take the place of this
        // one as the peer, and the count lets the tests notice it.
        m_peer = m_server.nextPendingConnection();
        ++m_connections;
        connect(m_peer, &QTcpSocket::readyRead, this, &FakeDictServer::readLines);
        // In DICT the server speaks first, so the banner goes out without waiting for a line.
        queue(m_script.banner, m_script.replies.isEmpty() && m_script.closeAfterLast);
    }

    void readLines()
    {
        // An incomplete line stays in the socket's buffer until more bytes arrive and readyRead
        // fires again.
        while (m_peer->canReadLine()) {
            QByteArray line = m_peer->readLine();
            // canReadLine() has made sure of a final LF, so at least one character is cut; a CR
            // before it goes too.
            line.chop(line.endsWith("\r\n") ? 2 : 1);
            m_received.append(line);
            // Answered outside the script, so no row needs a reply for it and m_next does not
            // move.
            if (line == "QUIT") {
                queue("221 bye\r\n", true);
            } else if (m_next < m_script.replies.size()) {
                // Worked out before m_next is advanced in the next statement: with two replies,
                // the last one is sent when m_next is 1.
                const bool last = m_next == m_script.replies.size() - 1;
                queue(m_script.replies[m_next++], last && m_script.closeAfterLast);
            }
        }
    }

    // Adds bytes to what is still waiting, so replies keep their order even while an earlier one
    // is being sent in pieces.
    void queue(const QByteArray &bytes, bool thenClose)
    {
        m_pending += bytes;
        // Once asked for, the close stays asked for, whatever is queued afterwards.
        m_closeWhenSent = m_closeWhenSent || thenClose;
        if (m_script.chunk > 0)
            m_pacer.start();
        else
            sendSome();
    }

    // Sends one piece, or everything when no chunk size is set. The pacer keeps calling it until
    // nothing is pending.
    void sendSome()
    {
        // The timer may still tick after the socket has gone.
        if (!m_peer)
            return;
        const qsizetype size = m_script.chunk > 0 ? m_script.chunk : m_pending.size();
        m_peer->write(m_pending.left(size));
        // Hands the piece to the system now; otherwise Qt could gather several pieces in its write
        // buffer and the client would not see them apart.
        m_peer->flush();
        m_pending.remove(0, size);
        if (!m_pending.isEmpty())
            return;
        m_pacer.stop();
        // disconnectFromHost() waits until written data has gone out, so the last reply is not cut
        // short.
        if (m_closeWhenSent)
            m_peer->disconnectFromHost();
    }

    Script m_script;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QTimer m_pacer;
    QByteArray m_pending;
    bool m_closeWhenSent = false;
    qsizetype m_next = 0;
    QByteArrayList m_received;
    int m_connections = 0;
};

// The two banners differ in their first angle brackets, the list of capabilities. With mime in it,
// the client is expected to send OPTION MIME after CLIENT.
const QByteArray kBanner = "220 fake dictd 1.0 <auth> <1.2@fake>\r\n";
const QByteArray kMimeBanner = "220 fake dictd 1.0 <auth.mime> <1.2@fake>\r\n";
const QByteArray kOk = "250 ok\r\n";
// As the server records it, with the line end already cut off.
const QByteArray kClient = "CLIENT \"Scrivio\"";

// Puts awkward input into one reply: escaped quotes in a description, an unpaired quote and
// backslashes in a text, and extra words after the final 250.
const QByteArray kTwoDefinitions = "150 2 definitions retrieved\r\n"
                                   "151 \"garden\" wn \"WordNet (r) 3.0 \\\"2006\\\"\"\r\n"
                                   "garden\r\n"
                                   "    n 1: a plot of ground\r\n"
                                   ".\r\n"
                                   "151 \"Garden\" gcide \"GCIDE\"\r\n"
                                   "Garden \\Gar\"den\\, n.\r\n"
                                   ".\r\n"
                                   "250 ok [d/m/c = 2/0/30]\r\n";
// The description loses its escapes, while the text keeps its backslashes and quote because it is
// not a quoted string. CR LF becomes a single line feed inside a text, and the last line end is
// dropped.
const QStringList kTwoDefinitionsRead = {u"garden|wn|WordNet (r) 3.0 \"2006\"|garden\n    n 1: a plot of ground"_s,
                                         u"Garden|gcide|GCIDE|Garden \\Gar\"den\\, n."_s};

// The text has to bring its own final CR LF, because the dot that ends it must stand alone on a
// line.
QByteArray oneDefinition(const QByteArray &text)
{
    return "150 1 definitions retrieved\r\n151 \"garden\" wn \"WordNet\"\r\n" + text + ".\r\n250 ok\r\n";
}

// Flattens the definitions to word|database|description|text, so rows can state them as plain
// strings and a failed comparison prints them readably.
QStringList shown(const QList<DictDefinition> &definitions)
{
    QStringList out;
    for (const DictDefinition &d : definitions)
        out.append(d.word + u'|' + d.database + u'|' + d.databaseDescription + u'|' + d.text);
    return out;
}

// Lets a row write its limits in short: Limits{100, 0, 0} sets the line length, Limits{0, 0, 200}
// an idle time of 200 ms.
struct Limits {
    qint64 maxLine = 0; // 0: the client's own
    qint64 maxReply = 0;
    int idleMs = 0;
};

// Starts from a default DictLimits and overwrites just the values above 0, so the remaining limits
// stay as the client defines them.
DictLimits limitsOf(const Limits &l)
{
    DictLimits limits;
    if (l.maxLine > 0)
        limits.maxLineBytes = l.maxLine;
    if (l.maxReply > 0)
        limits.maxReplyBytes = l.maxReply;
    if (l.idleMs > 0)
        limits.idleTimeout = std::chrono::milliseconds(l.idleMs);
    return limits;
}

} // namespace

// Lets these types be stored in the columns of the test data and fetched again.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Limits)
Q_DECLARE_METATYPE(DictAnswer::Status)

// The DICT client against a server that plays what each case scripts.
class TestDictClient : public QObject {
    Q_OBJECT
private slots:
    // Points QStandardPaths at separate test directories, so a run keeps away from the user's own
    // files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void parseServer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("host"); // "" when invalid
        QTest::addColumn<int>("port");
        QTest::newRow("host and port") << u"dict.example.org:2700"_s << u"dict.example.org"_s << 2700;
        // Spaces around the address are dropped, and 2628 is the port registered for DICT. A space
        // inside an address is an error, as the last row shows.
        QTest::newRow("host alone: the DICT port") << u" localhost "_s << u"localhost"_s << 2628;
        QTest::newRow("IPv6 in brackets with a port") << u"[::1]:2629"_s << u"::1"_s << 2629;
        QTest::newRow("IPv6 in brackets alone") << u"[fe80::1]"_s << u"fe80::1"_s << 2628;
        // Without brackets nothing marks off a port, so the whole string is the host.
        QTest::newRow("bare IPv6: no port") << u"::1"_s << u"::1"_s << 2628;
        QTest::newRow("empty") << u""_s << u""_s << 0;
        QTest::newRow("empty port") << u"host:"_s << u""_s << 0;
        QTest::newRow("port not a number") << u"host:abc"_s << u""_s << 0;
        // Common number parsers accept a leading plus, so this form has to be refused on purpose.
        QTest::newRow("port signed") << u"host:+80"_s << u""_s << 0;
        QTest::newRow("port zero") << u"host:0"_s << u""_s << 0;
        // One more than 65535, the largest port number.
        QTest::newRow("port too big") << u"host:65536"_s << u""_s << 0;
        QTest::newRow("no host") << u":2628"_s << u""_s << 0;
        QTest::newRow("brackets round no IPv6") << u"[host]:2628"_s << u""_s << 0;
        QTest::newRow("unclosed bracket") << u"[::1:2628"_s << u""_s << 0;
        QTest::newRow("junk after the bracket") << u"[::1]x2628"_s << u""_s << 0;
        QTest::newRow("a URL") << u"dict://host/"_s << u""_s << 0;
        QTest::newRow("a space inside") << u"my host:2628"_s << u""_s << 0;
    }
    void parseServer()
    {
        QFETCH(QString, server);
        QFETCH(QString, host);
        QFETCH(int, port);
        const auto parsed = DictClient::parseServer(server);
        // No port is compared for an invalid address, so the 0 in those rows is a filler.
        if (host.isEmpty()) {
            QVERIFY2(!parsed, qPrintable(parsed ? parsed->first : QString()));
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(parsed->first, host);
        QCOMPARE(int(parsed->second), port);
    }

    // The replies of a row answer, in this order, CLIENT, OPTION MIME if the banner offers it,
    // then each DEFINE and MATCH. A new row has to count them that way, or later replies go to the
    // wrong command.
    void protocol_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<bool>("suggest"); // lookUp, else define
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("database");
        QTest::addColumn<Limits>("limits");
        QTest::addColumn<DictAnswer::Status>("status");
        QTest::addColumn<QString>("message");         // a part of it; "" for none at all
        QTest::addColumn<QStringList>("definitions"); // word|database|description|text
        QTest::addColumn<QStringList>("suggestions");
        QTest::addColumn<QByteArrayList>("sent");

        using S = DictAnswer::Status;
        const QString garden = u"garden"_s;
        const QString all = u"*"_s;
        const QByteArray defineGarden = "DEFINE \"*\" \"garden\"";
        // The session ends properly with QUIT, also after many errors that the server reported
        // itself.
        const QByteArrayList cleanly = {kClient, defineGarden, "QUIT"};
        // The client gives up the connection without QUIT, as it does when a reply is cut off,
        // stalls or exceeds a limit.
        const QByteArrayList dropped = {kClient, defineGarden};

        QTest::newRow("150/151 definitions, then 250")
            << Script{kBanner, {kOk, kTwoDefinitions}} << true << garden << all << Limits{} << S::found << u""_s
            << kTwoDefinitionsRead << QStringList{} << cleanly;
        // Banner and replies arrive in pieces of one byte, so reads end in the middle of status
        // lines and between CR and LF. The result has to equal that of the row before.
        QTest::newRow("one byte at a time, CR and LF apart")
            << Script{kBanner, {kOk, kTwoDefinitions}, 1} << true << garden << all << Limits{} << S::found << u""_s
            << kTwoDefinitionsRead << QStringList{} << cleanly;
        // Works on a copy, since replace() changes the array in place and the constant is shared
        // by other rows.
        QTest::newRow("bare LF line ends")
            << Script{kBanner, {"250 ok\n", QByteArray(kTwoDefinitions).replace("\r\n", "\n")}} << true << garden << all
            << Limits{} << S::found << u""_s << kTwoDefinitionsRead << QStringList{} << cleanly;
        // One leading dot is removed per line: ".." becomes ".", "..." becomes ".." and "..hidden"
        // becomes ".hidden". Just a line holding a single dot, as sent, ends the text.
        QTest::newRow("dot-stuffed lines unstuffed, \"..\" does not end the text")
            << Script{kBanner, {kOk, oneDefinition("..\r\n...\r\n..hidden\r\n")}} << false << garden << all << Limits{}
            << S::found << u""_s << QStringList{u"garden|wn|WordNet|.\n..\n.hidden"_s} << QStringList{} << cleanly;
        // Everything up to the first blank line is the header and is dropped. "Note: a garden"
        // looks like a header line too, but comes after the blank line and has to stay.
        QTest::newRow("mime offered: OPTION MIME, each header skipped")
            << Script{kMimeBanner,
                      {kOk, "250 ok - using MIME headers\r\n",
                       oneDefinition("Content-type: text/plain; charset=utf-8\r\nContent-transfer-encoding: 8bit\r\n"
                                     "\r\nNote: a garden\r\n")}}
            << true << garden << all << Limits{} << S::found << u""_s
            << QStringList{u"garden|wn|WordNet|Note: a garden"_s} << QStringList{}
            << QByteArrayList{kClient, "OPTION MIME", defineGarden, "QUIT"};
        // An empty header is a blank line alone, so one line is removed and the text begins right
        // after it.
        QTest::newRow("mime with an empty header, as dictd sends")
            << Script{kMimeBanner, {kOk, kOk, oneDefinition("\r\ngarden\r\n")}} << true << garden << all << Limits{}
            << S::found << u""_s << QStringList{u"garden|wn|WordNet|garden"_s} << QStringList{}
            << QByteArrayList{kClient, "OPTION MIME", defineGarden, "QUIT"};
        // The same kind of header as above, but without the offer no OPTION MIME was sent, so
        // nothing may be skipped and the blank line stays as well.
        QTest::newRow("no mime offered: a header-like line is text")
            << Script{kBanner, {kOk, oneDefinition("Content-type: text/plain\r\n\r\nx\r\n")}} << true << garden << all
            << Limits{} << S::found << u""_s << QStringList{u"garden|wn|WordNet|Content-type: text/plain\n\nx"_s}
            << QStringList{} << cleanly;
        // The literal is split after \x9f because the following e is a hex digit and would be read
        // as part of the escape. The bytes c3 9f form ß; the lone c3 before the line end and the
        // byte ff each become U+FFFD.
        QTest::newRow("invalid UTF-8 replaced, valid kept")
            << Script{kBanner,
                      {kOk,
                       oneDefinition("Stra\xc3\x9f"
                                     "e caf\xc3\r\n\xff ok\r\n")}}
            << true << garden << all << Limits{} << S::found << u""_s
            << QStringList{u"garden|wn|WordNet|Straße caf\uFFFD\n\uFFFD ok"_s} << QStringList{} << cleanly;
        // CLIENT is a courtesy: an error in reply to it does not stop the look-up.
        QTest::newRow("a server without CLIENT still answers")
            << Script{kBanner, {"502 command not implemented\r\n", oneDefinition("x\r\n")}} << true << garden << all
            << Limits{} << S::found << u""_s << QStringList{u"garden|wn|WordNet|x"_s} << QStringList{} << cleanly;

        // lev finds garden in two databases and prefix adds gardener and garden again. Merged in
        // order of first appearance, that gives garden, gardener.
        QTest::newRow("552: suggestions by lev, then prefix, each once")
            << Script{kBanner,
                      {kOk, "552 no match\r\n",
                       "152 2 matches found\r\nwn \"garden\"\r\ngcide \"garden\"\r\n.\r\n250 ok\r\n",
                       "152 2 matches found\r\nwn \"gardener\"\r\nwn \"garden\"\r\n.\r\n250 ok\r\n"}}
            << true << u"gardn"_s << all << Limits{} << S::noMatch << u"No definition"_s << QStringList{}
            << QStringList{u"garden"_s, u"gardener"_s}
            << QByteArrayList{kClient, "DEFINE \"*\" \"gardn\"", "MATCH \"*\" lev \"gardn\"",
                              "MATCH \"*\" prefix \"gardn\"", "QUIT"};
        // The MATCH commands ask the same database as the DEFINE before them.
        QTest::newRow("552 throughout: no suggestions")
            << Script{kBanner, {kOk, "552 no match\r\n", "552 no match\r\n", "552 no match\r\n"}} << true << u"zzxq"_s
            << u"fd-eng-deu"_s << Limits{} << S::noMatch << u"No definition"_s << QStringList{} << QStringList{}
            << QByteArrayList{kClient, "DEFINE \"fd-eng-deu\" \"zzxq\"", "MATCH \"fd-eng-deu\" lev \"zzxq\"",
                              "MATCH \"fd-eng-deu\" prefix \"zzxq\"", "QUIT"};
        // A server lacking one strategy costs just the suggestions of that strategy. A 550 at the
        // same point ends the look-up instead, as a row below shows.
        QTest::newRow("551 for lev: prefix still asked")
            << Script{kBanner,
                      {kOk, "552 no match\r\n", "551 invalid strategy, use SHOW STRAT for a list\r\n",
                       "152 1 matches found\r\nwn \"gardening\"\r\n.\r\n250 ok\r\n"}}
            << true << u"garde"_s << all << Limits{} << S::noMatch << u""_s << QStringList{}
            << QStringList{u"gardening"_s}
            << QByteArrayList{kClient, "DEFINE \"*\" \"garde\"", "MATCH \"*\" lev \"garde\"",
                              "MATCH \"*\" prefix \"garde\"", "QUIT"};
        // The second DEFINE is sent because the word differs from its lower-case form; words
        // already in small letters go straight on to MATCH.
        QTest::newRow("a capitalised word not found: asked again in small letters")
            << Script{kBanner, {kOk, "552 no match\r\n", oneDefinition("garden\r\n")}} << true << u"Garden"_s << all
            << Limits{} << S::found << u""_s << QStringList{u"garden|wn|WordNet|garden"_s} << QStringList{}
            << QByteArrayList{kClient, "DEFINE \"*\" \"Garden\"", defineGarden, "QUIT"};
        // The four replies after the first answer both DEFINE commands, lev and prefix. Both MATCH
        // commands use the capitalised spelling, not the lower-case one tried in between.
        QTest::newRow("a capitalised word found in neither: suggestions for the word as given")
            << Script{kBanner,
                      {kOk, "552 no match\r\n", "552 no match\r\n",
                       "152 1 matches found\r\nwn \"Gardner\"\r\n.\r\n250 ok\r\n", "552 no match\r\n"}}
            << true << u"Gardn"_s << all << Limits{} << S::noMatch << u"No definition"_s << QStringList{}
            << QStringList{u"Gardner"_s}
            << QByteArrayList{kClient,
                              "DEFINE \"*\" \"Gardn\"",
                              "DEFINE \"*\" \"gardn\"",
                              "MATCH \"*\" lev \"Gardn\"",
                              "MATCH \"*\" prefix \"Gardn\"",
                              "QUIT"};
        // Unlike lookUp(), define() sends no MATCH, so QUIT follows the 552 directly.
        QTest::newRow("define: 552 without suggestions")
            << Script{kBanner, {kOk, "552 no match\r\n"}} << false << garden << all << Limits{} << S::noMatch << u""_s
            << QStringList{} << QStringList{} << cleanly;
        QTest::newRow("550 invalid database")
            << Script{kBanner, {kOk, "550 invalid database, use SHOW DB for list\r\n"}} << false << garden << u"nodb"_s
            << Limits{} << S::failed << u"no such database (550 invalid database"_s << QStringList{} << QStringList{}
            << QByteArrayList{kClient, "DEFINE \"nodb\" \"garden\"", "QUIT"};
        // The failure ends the look-up at once: prefix is not asked, although lev was the first of
        // the two.
        QTest::newRow("550 from MATCH fails the look-up")
            << Script{kBanner, {kOk, "552 no match\r\n", "550 invalid database\r\n"}} << true << garden << all
            << Limits{} << S::failed << u"no such database"_s << QStringList{} << QStringList{}
            << QByteArrayList{kClient, defineGarden, "MATCH \"*\" lev \"garden\"", "QUIT"};
        // After a refusing banner the client skips CLIENT and says goodbye. QUIT needs no scripted
        // reply.
        QTest::newRow("420 banner") << Script{"420 Server temporarily unavailable\r\n", {}} << true << garden << all
                                    << Limits{} << S::failed << u"temporarily unavailable"_s << QStringList{}
                                    << QStringList{} << QByteArrayList{"QUIT"};
        // With no replies in the script, the server hangs up right after the banner, so no line
        // from the client is expected.
        QTest::newRow("421 banner, then the server hangs up")
            << Script{"421 Server shutting down at operator request\r\n", {}, 0, true} << true << garden << all
            << Limits{} << S::failed << u"shutting down"_s << QStringList{} << QStringList{} << QByteArrayList{};
        QTest::newRow("421 in the middle of the session")
            << Script{kBanner, {kOk, "421 server shutting down\r\n"}} << true << garden << all << Limits{} << S::failed
            << u"shutting down"_s << QStringList{} << QStringList{} << cleanly;
        QTest::newRow("530 access denied")
            << Script{"530 access denied\r\n", {}} << true << garden << all << Limits{} << S::failed
            << u"refused access"_s << QStringList{} << QStringList{} << QByteArrayList{"QUIT"};
        QTest::newRow("500 to DEFINE") << Script{kBanner, {kOk, "500 syntax error, command not recognized\r\n"}} << true
                                       << garden << all << Limits{} << S::failed
                                       << u"did not accept the command (500 syntax"_s << QStringList{} << QStringList{}
                                       << cleanly;
        QTest::newRow("another 5xx") << Script{kBanner, {kOk, "599 odd\r\n"}} << true << garden << all << Limits{}
                                     << S::failed << u"Unexpected reply from the dictionary server at"_s
                                     << QStringList{} << QStringList{} << cleanly;
        QTest::newRow("a 4xx") << Script{kBanner, {kOk, "450 busy\r\n"}} << true << garden << all << Limits{}
                               << S::failed << u"(450 busy)"_s << QStringList{} << QStringList{} << cleanly;
        // A peer that does not speak DICT gets no line at all, not even QUIT.
        QTest::newRow("not a status line")
            << Script{"SSH-2.0-OpenSSH_9.2\r\n", {}} << true << garden << all << Limits{} << S::failed
            << u"no DICT status line: SSH-2.0"_s << QStringList{} << QStringList{} << QByteArrayList{};
        // A 210 stands where a 151 is due. It is a well-formed status line, so the session still
        // ends with QUIT.
        QTest::newRow("a definition out of place")
            << Script{kBanner, {kOk, "150 1 definitions retrieved\r\n210 what\r\n"}} << true << garden << all
            << Limits{} << S::failed << u"(210 what)"_s << QStringList{} << QStringList{} << cleanly;

        // Quotes and backslashes are escaped, CR and LF turn into one space each, and nothing
        // remains of the control character at the end. SHOW DB therefore stays inside the quoted
        // word and cannot become a command of its own. As the word has capitals, define() asks a
        // second time in small letters.
        QTest::newRow("quotes, backslashes and CR LF in the word: one quoted line")
            << Script{kBanner, {kOk, "552 no match\r\n", "552 no match\r\n"}} << false
            << u"say \"hi\"\\\r\nSHOW DB\x01"_s << u"my \"db\""_s << Limits{} << S::noMatch << u""_s << QStringList{}
            << QStringList{}
            << QByteArrayList{kClient, "DEFINE \"my \\\"db\\\"\" \"say \\\"hi\\\"\\\\  SHOW DB\"",
                              "DEFINE \"my \\\"db\\\"\" \"say \\\"hi\\\"\\\\  show db\"", "QUIT"};

        // The text lacks its final dot and the script has no more replies, so the idle limit is
        // what ends the wait.
        QTest::newRow("a reply that never ends")
            << Script{kBanner, {kOk, "150 1 definitions retrieved\r\n151 \"garden\" wn \"W\"\r\nsome text\r\n"}} << true
            << garden << all << Limits{0, 0, 200} << S::failed << u"sent nothing for 200 ms"_s << QStringList{}
            << QStringList{} << dropped;
        QTest::newRow("a line that never ends")
            << Script{kBanner, {kOk, "150 1 definitions retrieved\r\n151 \"garden\" wn \"W\"\r\nno end"}} << true
            << garden << all << Limits{0, 0, 200} << S::failed << u"sent nothing for 200 ms"_s << QStringList{}
            << QStringList{} << dropped;
        // 101 characters against a limit of 100. The next row sends exactly 100 and passes, so the
        // line end is not counted.
        QTest::newRow("an over-long line")
            << Script{kBanner, {kOk, oneDefinition(QByteArray(101, 'x') + "\r\n")}} << true << garden << all
            << Limits{100, 0, 0} << S::failed << u"line is longer than 100 bytes"_s << QStringList{} << QStringList{}
            << dropped;
        QTest::newRow("a line of the limit is fine")
            << Script{kBanner, {kOk, oneDefinition(QByteArray(100, 'x') + "\r\n")}} << true << garden << all
            << Limits{100, 0, 0} << S::found << u""_s << QStringList{u"garden|wn|WordNet|"_s + QString(100, u'x')}
            << QStringList{} << cleanly;
        // The length has to be noticed while the line is still incomplete; waiting for its end
        // would run into the idle timeout and give another message.
        QTest::newRow("an over-long line without a line end")
            << Script{kBanner, {kOk, "150 1 definitions retrieved\r\n" + QByteArray(500, 'x')}} << true << garden << all
            << Limits{100, 0, 0} << S::failed << u"line is longer than 100 bytes"_s << QStringList{} << QStringList{}
            << dropped;
        // Forty lines of 47 bytes, line ends included, make 1880 bytes. That is over the limit of
        // 1000 although no single line is long.
        QTest::newRow("an over-long reply")
            << Script{kBanner,
                      {kOk,
                       oneDefinition(QByteArray("a line of fifty bytes or so, again and again.\r\n").repeated(40))}}
            << true << garden << all << Limits{0, 1000, 0} << S::failed << u"reply is longer than 1000 bytes"_s
            << QStringList{} << QStringList{} << dropped;
        // The unfinished definition may not be returned as if it were complete, so the list stays
        // empty.
        QTest::newRow("the server closes mid-reply")
            << Script{kBanner, {kOk, "150 1 definitions retrieved\r\n151 \"garden\" wn \"W\"\r\npart of"}, 0, true}
            << true << garden << all << Limits{} << S::failed << u"closed the connection in the middle of a reply"_s
            << QStringList{} << QStringList{} << dropped;
    }
    void protocol()
    {
        QFETCH(Script, script);
        QFETCH(bool, suggest);
        QFETCH(QString, word);
        QFETCH(QString, database);
        QFETCH(Limits, limits);
        QFETCH(DictAnswer::Status, status);
        QFETCH(QString, message);
        QFETCH(QStringList, definitions);
        QFETCH(QStringList, suggestions);
        QFETCH(QByteArrayList, sent);

        // Created before the client, which needs the port the system has chosen.
        FakeDictServer server(script);
        DictClient client(server.address(), limitsOf(limits));
        // Runs the event loop until the task is done, which also drives the fake server.
        const DictAnswer answer =
            QCoro::waitFor(suggest ? client.lookUp(word, database) : client.define(word, database));

        // Compares the names of the states rather than their values, so a failure is readable.
        QCOMPARE(dictStatusText(answer.status), dictStatusText(status));
        // An empty expected part is contained in any message. The check below then settles whether
        // there is one: none when a definition was found, some text otherwise.
        QVERIFY2(answer.message.contains(message), qPrintable(answer.message));
        if (status == DictAnswer::Status::found)
            QVERIFY(answer.message.isEmpty());
        else
            QVERIFY(!answer.message.isEmpty());
        QCOMPARE(shown(answer.definitions), definitions);
        QCOMPARE(answer.suggestions, suggestions);
        QCOMPARE(answer.server, server.address());
        // The answer may be there before QUIT has arrived and the connection has closed, so the
        // recorded lines are read after this wait.
        QTRY_VERIFY_WITH_TIMEOUT(server.finished(), 2000);
        QCOMPARE(server.received(), sent);
        // A second DEFINE and the MATCH commands have to use the connection already open.
        QCOMPARE(server.connections(), 1);
    }

    void databases_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<QStringList>("databases"); // name|description
        // The blank line before the first entry is the empty MIME header of this list, as the
        // banner offered mime.
        QTest::newRow("listed, the --exit-- marker left out")
            << Script{kMimeBanner,
                      {kOk, kOk,
                       "110 3 databases present\r\n\r\nwn \"WordNet (r) 3.0 (2006)\"\r\n--exit-- \"Stop here\"\r\n"
                       "fd-eng-deu \"English-German FreeDict Dictionary ver. 0.3.7\"\r\n.\r\n250 ok\r\n"}}
            << QStringList{u"wn|WordNet (r) 3.0 (2006)"_s,
                           u"fd-eng-deu|English-German FreeDict Dictionary ver. 0.3.7"_s};
        QTest::newRow("554 no databases") << Script{kBanner, {kOk, "554 No databases present\r\n"}} << QStringList{};
        // A list that breaks off before its final dot counts for nothing, even though one entry
        // was complete.
        QTest::newRow("cut off: none")
            << Script{kBanner, {kOk, "110 1 databases present\r\nwn \"WordNet\"\r\n"}, 0, true} << QStringList{};
        QTest::newRow("refused: none") << Script{"530 access denied\r\n", {}} << QStringList{};
    }
    void databases()
    {
        QFETCH(Script, script);
        QFETCH(QStringList, databases);
        FakeDictServer server(script);
        DictClient client(server.address());
        const QList<DictDatabase> found = QCoro::waitFor(client.databases());
        QStringList shownFound;
        for (const DictDatabase &db : found)
            shownFound.append(db.name + u'|' + db.description);
        QCOMPARE(shownFound, databases);
        QTRY_VERIFY_WITH_TIMEOUT(server.finished(), 2000);
        // A banner that refuses access ends the session before the command can be sent, hence the
        // exception.
        QVERIFY(server.received().contains("SHOW DB") || script.banner.startsWith("530"));
    }

    void nothingListening()
    {
        // Listening for a moment and closing again yields a port that was free just now, so a
        // connection to it should be refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        // Read before close(), because a closed server reports port 0.
        const quint16 port = probe.serverPort();
        probe.close();
        const QString address = u"127.0.0.1:%1"_s.arg(port);
        DictClient client(address);
        const DictAnswer answer = QCoro::waitFor(client.lookUp(u"garden"_s));
        QCOMPARE(dictStatusText(answer.status), u"noServer"_s);
        QCOMPARE(answer.message, u"No dictionary server at "_s + address);
        // databases() has no status to report, so a failed connection shows as an empty list.
        QVERIFY(QCoro::waitFor(client.databases()).isEmpty());
    }

    void hostNotFound()
    {
        // ".invalid" never resolves; the lowered wait keeps a resolver that hangs from
        // stalling the test.
        DictLimits limits;
        limits.connectTimeout = 2s;
        DictClient client(u"no-such-host.invalid"_s, limits);
        const DictAnswer answer = QCoro::waitFor(client.define(u"garden"_s, u"*"_s));
        QCOMPARE(dictStatusText(answer.status), u"noServer"_s);
        // The message names the port as well, although the address gave none: the default has been
        // filled in.
        QCOMPARE(answer.message, u"No dictionary server at no-such-host.invalid:2628"_s);
    }

    void refusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty word") << QString() << u""_s << u"No word to look up"_s;
        QTest::newRow("only controls and spaces") << QString() << u" \r\n\t "_s << u"No word to look up"_s;
        // DICT limits a command line to 1024 characters, and the word alone is longer.
        QTest::newRow("longer than a command may be") << QString() << QString(1100, u'a') << u"too long"_s;
        QTest::newRow("no server address") << u"dict://x"_s << u"garden"_s << u"Not a dictionary server address"_s;
    }
    void refusedBeforeConnecting()
    {
        QFETCH(QString, server);
        QFETCH(QString, word);
        QFETCH(QString, message);
        FakeDictServer fake(Script{kBanner, {kOk, kTwoDefinitions}});
        // A null server column stands for the fake server, so a word that slipped through would
        // find someone to connect to. The last row brings its own address instead.
        DictClient client(server.isNull() ? fake.address() : server);
        const DictAnswer answer = QCoro::waitFor(client.lookUp(word));
        QCOMPARE(dictStatusText(answer.status), u"failed"_s);
        QVERIFY2(answer.message.contains(message), qPrintable(answer.message));
        // Lets the event loop run for a while, so a connection made by mistake would be accepted
        // and counted. Without the wait a count of 0 would prove little.
        QTest::qWait(50);
        QCOMPARE(fake.connections(), 0);
    }

    // The client may be deleted while a look-up is under way, and the task still has to deliver
    // the full answer. The coroutine can therefore use just what it holds itself once it has been
    // suspended.
    void clientGoneWhileAsking()
    {
        // Sending one byte at a time keeps the session going well past the deletion below.
        FakeDictServer server(Script{kBanner, {kOk, kTwoDefinitions}, 1});
        auto *client = new DictClient(server.address());
        // The task starts at once and is suspended when control returns here, so the client is
        // deleted with the look-up unfinished.
        QCoro::Task<DictAnswer> task = client->lookUp(u"garden"_s);
        delete client;
        const DictAnswer answer = QCoro::waitFor(std::move(task));
        QCOMPARE(shown(answer.definitions), kTwoDefinitionsRead);
    }
};

// Sockets and timers need an event loop but no windows, so a QCoreApplication will do.
QTEST_GUILESS_MAIN(TestDictClient)
#include "test_dict_client.moc"
