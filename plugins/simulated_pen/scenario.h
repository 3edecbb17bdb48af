#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace scrivio::simulated_pen {

// One line of a scenario file.
struct Step {
    enum class Kind {
        Adapter,   // text: on, off, unsupported, unknown
        Pen,       // text: device id; name: advertised name
        Advertise, // flag
        Answer,    // text: accept, refuse, silent, connected
        Writes,    // text: ok, fail, stall
        Wait,      // number: milliseconds
        AwaitSubscribed,
        Frame,  // number: chunk size; bytes: the text's UTF-8 bytes
        Notify, // bytes
        Drop,
    };

    Kind kind;
    QString text;
    QString name;
    bool flag = false;
    int number = 0;
    QByteArray bytes;
    int line = 0;
};

struct Scenario {
    QList<Step> steps;
};

// Parses a scenario; on failure, error names the line and what is wrong with it.
std::optional<Scenario> parseScenario(const QString &source, QString *error);

} // namespace scrivio::simulated_pen
