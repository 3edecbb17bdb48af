#pragma once

#include "call_gate.h"
#include "scrivio/platform/text_injector.h"

#include <QStringList>

namespace scrivio::test {

// Types nothing: it records when each type() starts and ends ("start <text>", "end <text>") and
// counts stop() calls, answers as the test says, and while its gate is held every type() waits
// in the middle.
class FakeTextInjector : public platform::TextInjector {
public:
    Support supportAnswer = Support::Supported;
    Outcome typeAnswer = Outcome::Typed;
    CallGate gate;
    QStringList events;
    int stops = 0;

    Support support() const override { return supportAnswer; }
    void stop() override { ++stops; }
    QCoro::Task<Outcome> type(QString text) override
    {
        events.append(QStringLiteral("start ") + text);
        co_await gate.pass();
        events.append(QStringLiteral("end ") + text);
        co_return typeAnswer;
    }

    // The texts typed to their end, in order.
    QStringList typed() const
    {
        QStringList texts;
        for (const QString &event : events) {
            if (event.startsWith(QStringLiteral("end ")))
                texts.append(event.mid(4));
        }
        return texts;
    }
};

} // namespace scrivio::test
