#include "scenario.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace scrivio::simulated_pen {

namespace {

// "\n" in a frame's text is a line break, "\\" a backslash.
QString unescape(const QString &text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            result.append(next == u'n' ? u'\n' : next == u't' ? u'\t' : next);
        } else {
            result.append(text.at(i));
        }
    }
    return result;
}

bool oneOf(const QString &word, const QStringList &allowed)
{
    return allowed.contains(word);
}

} // namespace

std::optional<Scenario> parseScenario(const QString &source, QString *error)
{
    Scenario scenario;
    const QStringList lines = source.split(u'\n');
    for (int index = 0; index < lines.size(); ++index) {
        const int lineNumber = index + 1;
        QString line = lines.at(index);
        if (line.trimmed().startsWith(u'#') || line.trimmed().isEmpty())
            continue;
        line = line.trimmed();
        const qsizetype space = line.indexOf(u' ');
        const QString command = space < 0 ? line : line.left(space);
        const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
        const auto fail = [&](const QString &why) -> std::optional<Scenario> {
            if (error)
                *error = u"line %1: %2"_s.arg(lineNumber).arg(why);
            return std::nullopt;
        };

        Step step{Step::Kind::Drop, {}, {}, false, 0, {}, lineNumber};
        bool numberOk = true;
        if (command == u"adapter"_s) {
            if (!oneOf(rest, {u"on"_s, u"off"_s, u"unsupported"_s, u"unknown"_s}))
                return fail(u"adapter takes on, off, unsupported or unknown"_s);
            step.kind = Step::Kind::Adapter;
            step.text = rest;
        } else if (command == u"pen"_s) {
            const qsizetype split = rest.indexOf(u' ');
            if (split <= 0)
                return fail(u"pen takes a device id and a name"_s);
            step.kind = Step::Kind::Pen;
            step.text = rest.left(split);
            step.name = rest.mid(split + 1).trimmed();
        } else if (command == u"advertise"_s) {
            if (!oneOf(rest, {u"on"_s, u"off"_s}))
                return fail(u"advertise takes on or off"_s);
            step.kind = Step::Kind::Advertise;
            step.flag = rest == u"on"_s;
        } else if (command == u"answer"_s) {
            if (!oneOf(rest, {u"accept"_s, u"refuse"_s, u"silent"_s, u"connected"_s}))
                return fail(u"answer takes accept, refuse, silent or connected"_s);
            step.kind = Step::Kind::Answer;
            step.text = rest;
        } else if (command == u"writes"_s) {
            if (!oneOf(rest, {u"ok"_s, u"fail"_s, u"stall"_s}))
                return fail(u"writes takes ok, fail or stall"_s);
            step.kind = Step::Kind::Writes;
            step.text = rest;
        } else if (command == u"wait"_s) {
            step.kind = Step::Kind::Wait;
            step.number = rest.toInt(&numberOk);
            if (!numberOk || step.number < 0)
                return fail(u"wait takes milliseconds"_s);
        } else if (command == u"await"_s) {
            if (rest != u"subscribed"_s)
                return fail(u"await takes subscribed"_s);
            step.kind = Step::Kind::AwaitSubscribed;
        } else if (command == u"frame"_s) {
            const qsizetype split = rest.indexOf(u' ');
            step.kind = Step::Kind::Frame;
            step.number = (split < 0 ? rest : rest.left(split)).toInt(&numberOk);
            if (!numberOk || step.number <= 0 || split < 0)
                return fail(u"frame takes a chunk size and a text"_s);
            step.bytes = unescape(rest.mid(split + 1)).toUtf8();
            step.bytes.squeeze(); // toUtf8 reserves three bytes a character
        } else if (command == u"notify"_s) {
            step.kind = Step::Kind::Notify;
            for (const QString &value : rest.split(QRegularExpression(u"[\\s,]+"_s), Qt::SkipEmptyParts)) {
                const int byte = value.toInt(&numberOk);
                if (!numberOk || byte < 0 || byte > 255)
                    return fail(u"notify takes bytes from 0 to 255"_s);
                step.bytes.append(char(byte));
            }
        } else if (command == u"drop"_s) {
            step.kind = Step::Kind::Drop;
        } else {
            return fail(u"unknown command \"%1\""_s.arg(command));
        }
        scenario.steps.append(step);
    }
    return scenario;
}

} // namespace scrivio::simulated_pen
