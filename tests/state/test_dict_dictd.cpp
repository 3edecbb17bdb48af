/*
 * Runs DictClient against a live dictd and compares its answers with databases whose content is
 * known. initTestCase works in a fixed order: build the databases, pick a port, write the
 * configuration, start the daemon, wait until it accepts a connection. Only then does m_server
 * hold the address that the tests hand to their clients. Each test makes its own client and blocks
 * on the coroutine with QCoro::waitFor, so the tests share the server but no client. If either
 * program is not installed, the whole run is skipped.
 */
#include "state/dict_client.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using namespace scrivio;

namespace {

// dictd sits in sbin, which a user's PATH may leave out.
QString findProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    // The second search looks only in the two listed directories. A program found in neither
    // search gives an empty string, which initTestCase takes as the reason to skip.
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {u"/usr/sbin"_s, u"/usr/bin"_s}) : found;
}

// Databases in dictfmt's -j form: ":headword:definition", lines after it continue it.
const QByteArray kWordNet = ":garden:A plot of ground where plants are cultivated.\n"
                            ".\n"
                            "(the line above is a lone dot)\n"
                            ":gardener:Someone who takes care of a garden.\n"
                            ":house:A building in which people live.\n";
// "garden" and "house" are headwords in both databases, "street" only in this one. The ß checks
// that text outside ASCII survives dictfmt, dictd and the client.
const QByteArray kEnglishGerman = ":garden:Garten\n"
                                  ":house:Haus\n"
                                  ":street:Straße\n";

} // namespace

// The DICT client against a dictd of the test's own, on a free loopback port, serving
// databases the test makes with dictfmt.
class TestDictDictd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Test mode points the writable QStandardPaths locations away from the user's own settings
        // and data.
        QStandardPaths::setTestModeEnabled(true);
        const QString dictd = findProgram(u"dictd"_s);
        const QString dictfmt = findProgram(u"dictfmt"_s);
        if (dictd.isEmpty() || dictfmt.isEmpty())
            QSKIP("dictd and dictfmt are not installed");
        QVERIFY(m_dir.isValid());
        // Started as root, dictd serves as its own user: the databases must be readable by it.
        QVERIFY(QFile::setPermissions(m_dir.path(),
                                      QFile::permissions(m_dir.path()) | QFile::ReadOther | QFile::ExeOther
                                          | QFile::ReadGroup | QFile::ExeGroup));
        makeDatabase(dictfmt, u"fixture-wn"_s, u"Fixture WordNet"_s, kWordNet);
        makeDatabase(dictfmt, u"fd-eng-deu"_s, u"Fixture English-German"_s, kEnglishGerman);

        // Port 0 lets the system choose a free port. The probe has to be closed before dictd
        // starts, or dictd could not bind the same number.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        m_port = probe.serverPort();
        probe.close();

        const QString config = m_dir.filePath(u"dictd.conf"_s);
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text = "access { allow 127.0.0.1 }\n";
        // The order here is the order in which dictd searches and lists the databases, and two
        // tests compare against it. The names must match those given to makeDatabase, since they
        // are also the base names of the .dict and .index files.
        for (const char *name : {"fixture-wn", "fd-eng-deu"}) {
            const QByteArray base = m_dir.filePath(QString::fromLatin1(name)).toUtf8();
            text += "database " + QByteArray(name) + " { data \"" + base + ".dict\" index \"" + base + ".index\" }\n";
        }
        file.write(text);
        // Closing writes the buffered text to disk, so dictd finds a complete configuration when
        // it starts.
        file.close();

        // nodetach keeps it in the foreground, a child of the test; its own pid file keeps it
        // clear of the system's dictd.
        m_dictd.setProcessChannelMode(QProcess::MergedChannels);
        m_dictd.start(dictd,
                      {u"--config"_s, config, u"--port"_s, QString::number(m_port), u"--listen-to"_s, u"127.0.0.1"_s,
                       u"--pid-file"_s, m_dir.filePath(u"dictd.pid"_s), u"-d"_s, u"nodetach"_s, u"--locale"_s,
                       u"C.UTF-8"_s});
        QVERIFY2(m_dictd.waitForStarted(5000), qPrintable(m_dictd.errorString()));
        bool listening = false;
        // A started process may not be listening yet, so connections are tried until one succeeds.
        // With at most 100 rounds of up to 100 ms connecting and 50 ms waiting, this ends after
        // about 15 s, or sooner if dictd exits.
        for (int i = 0; i < 100 && !listening && m_dictd.state() == QProcess::Running; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            listening = socket.waitForConnected(100);
            if (!listening)
                QTest::qWait(50);
        }
        // The channels are merged, so a failure here shows what dictd wrote to either of them.
        QVERIFY2(listening, m_dictd.readAll().constData());
        m_server = u"127.0.0.1:%1"_s.arg(m_port);
    }

    void cleanupTestCase()
    {
        // Also true when dictd was never started, as after a skip or a failed setup step.
        if (m_dictd.state() == QProcess::NotRunning)
            return;
        // A polite stop first, with 3 s to act on it, then a kill. The last wait collects the
        // killed process; if it has already finished, that wait returns at once.
        m_dictd.terminate();
        if (!m_dictd.waitForFinished(3000))
            m_dictd.kill();
        m_dictd.waitForFinished(3000);
    }

    void definesAWord()
    {
        DictClient client(m_server);
        const DictAnswer answer = QCoro::waitFor(client.lookUp(u"garden"_s, u"fixture-wn"_s));
        QCOMPARE(dictStatusText(answer.status), u"found"_s);
        QCOMPARE(answer.server, m_server);
        QCOMPARE(answer.definitions.size(), 1);
        // Taking the first element is valid only because the size was compared before; a failed
        // QCOMPARE leaves the function.
        const DictDefinition &definition = answer.definitions.first();
        QCOMPARE(definition.word, u"garden"_s);
        QCOMPARE(definition.database, u"fixture-wn"_s);
        QCOMPARE(definition.databaseDescription, u"Fixture WordNet"_s);
        // dictd sends each text after an empty MIME header and stuffs the lone dot.
        QCOMPARE(definition.text,
                 u"garden\nA plot of ground where plants are cultivated.\n.\n"
                 "(the line above is a lone dot)"_s);
    }

    // No database is named, so both are searched, and the capitals must still match the lower-case
    // headword. "garden" has one entry in each, hence two definitions in configuration order.
    void definesInEveryDatabase()
    {
        DictClient client(m_server);
        const DictAnswer answer = QCoro::waitFor(client.lookUp(u"GARDEN"_s));
        QCOMPARE(dictStatusText(answer.status), u"found"_s);
        QStringList databases;
        for (const DictDefinition &definition : answer.definitions)
            databases.append(definition.database);
        QCOMPARE(databases, (QStringList{u"fixture-wn"_s, u"fd-eng-deu"_s}));
    }

    // Goes through define() rather than lookUp(). The expected text starts with the headword
    // because dictfmt puts it on the first line of the entry.
    void translates()
    {
        DictClient client(m_server);
        const DictAnswer answer = QCoro::waitFor(client.define(u"street"_s, u"fd-eng-deu"_s));
        QCOMPARE(dictStatusText(answer.status), u"found"_s);
        QCOMPARE(answer.definitions.size(), 1);
        QCOMPARE(answer.definitions.first().text, u"street\nStraße"_s);
    }

    void suggests_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("suggestions");
        // "gardn" is one inserted letter away from "garden", while "gard" is two letters short and
        // has to be matched as a prefix. "garden" is a headword of both databases but is expected
        // only once.
        QTest::newRow("misspelt: lev") << u"gardn"_s << QStringList{u"garden"_s};
        QTest::newRow("a beginning: prefix") << u"gard"_s << QStringList{u"garden"_s, u"gardener"_s};
        QTest::newRow("unknown: none") << u"qzxvbnm"_s << QStringList{};
        // dictd takes an escaped quote followed by a space for the end of the word (501), so the
        // quote here is followed by the backslash.
        QTest::newRow("quotes and a backslash reach the server as one word") << u"say \"hi\"\\QUIT"_s << QStringList{};
        // Cut at the line break, the word would be "garden", which has definitions; noMatch shows
        // that the text was not looked up that way.
        QTest::newRow("CR LF cannot start a second command") << u"garden\r\nSHOW DB"_s << QStringList{};
    }
    void suggests()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, suggestions);
        DictClient client(m_server);
        const DictAnswer answer = QCoro::waitFor(client.lookUp(word));
        QCOMPARE(dictStatusText(answer.status), u"noMatch"_s);
        QVERIFY(answer.definitions.isEmpty());
        QCOMPARE(answer.suggestions, suggestions);
    }

    // A database the server does not have is a failure carrying the server's code, distinct from
    // noMatch, which means the word was not there.
    void unknownDatabase()
    {
        DictClient client(m_server);
        const DictAnswer answer = QCoro::waitFor(client.define(u"garden"_s, u"no-such-db"_s));
        QCOMPARE(dictStatusText(answer.status), u"failed"_s);
        QVERIFY2(answer.message.contains(u"no such database (550"_s), qPrintable(answer.message));
    }

    void listsDatabases()
    {
        DictClient client(m_server);
        const QList<DictDatabase> found = QCoro::waitFor(client.databases());
        QStringList shown;
        for (const DictDatabase &database : found)
            shown.append(database.name + u'|' + database.description);
        QCOMPARE(shown, (QStringList{u"fixture-wn|Fixture WordNet"_s, u"fd-eng-deu|Fixture English-German"_s}));
    }

private:
    // Feeds the source to dictfmt on standard input; it writes name.dict and name.index into its
    // working directory, the test's own. The description becomes the one that dictd reports for
    // the database.
    void makeDatabase(const QString &dictfmt, const QString &name, const QString &description, const QByteArray &source)
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(dictfmt, {u"-j"_s, u"--utf8"_s, u"--quiet"_s, u"-s"_s, description, name});
        QVERIFY(process.waitForStarted(5000));
        process.write(source);
        // dictfmt reads to the end of its input. Without this it would go on waiting, and the wait
        // below would run out after 10 s.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(10000));
        QVERIFY2(process.exitCode() == 0, process.readAll().constData());
        QVERIFY(QFile::exists(m_dir.filePath(name + u".index"_s)));
    }

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the process is gone before the files it
    // serves are removed.
    QProcess m_dictd;
    quint16 m_port = 0;
    QString m_server;
};

QTEST_GUILESS_MAIN(TestDictDictd)
#include "test_dict_dictd.moc"
