#pragma once

#include "state/dict_connection.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace scrivio {

struct DictDefinition {
    QString word; // as the database spells its headword
    QString database;
    QString databaseDescription;
    QString text;
};

struct DictDatabase {
    QString name;
    QString description;
};

struct DictAnswer {
    enum class Status { found, noMatch, noServer, failed };
    Status status = Status::failed;
    QList<DictDefinition> definitions;
    QStringList suggestions; // for noMatch from lookUp: words close to the one asked for
    QString message;         // an English reason, for the log and for failed
    QString server;          // "host:port" asked
};

QString dictStatusText(DictAnswer::Status status);

// A client of a DICT server (RFC 2229), for looking words up and translating them.
//
// Each request opens its own connection: it reads the banner, names the client, turns on MIME
// headers when the server offers them, sends its commands, then says QUIT and closes. A look-up
// is rare (a reader's tap) and a server may drop an idle client at any time, so a kept
// connection would save little and need reconnecting anyway. The requests keep nothing of the
// client once started: the client may go while one runs.
class DictClient : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 2628;

    // server: "host", "host:port", "[ipv6]" or "[ipv6]:port".
    explicit DictClient(QString server, QObject *parent = nullptr);
    DictClient(QString server, DictLimits limits, QObject *parent = nullptr);

    // The host and port of a server address; none when it is not one.
    static std::optional<std::pair<QString, quint16>> parseServer(const QString &server);

    // The definitions of a word in a database ("*": all of them, "!": the first that has it).
    // With none, the words that come close (strategy "lev", then "prefix") as suggestions.
    QCoro::Task<DictAnswer> lookUp(QString word, QString database = QStringLiteral("*"));
    // The definitions only: noMatch carries no suggestions.
    QCoro::Task<DictAnswer> define(QString word, QString database);
    // The server's databases; none when it cannot be asked.
    QCoro::Task<QList<DictDatabase>> databases();

private:
    QString m_server;
    DictLimits m_limits;
};

} // namespace scrivio
