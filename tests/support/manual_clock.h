#pragma once

#include "utils/ticker.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace scrivio::test {

// A clock the test moves by hand, like a mock clock: the tickers it makes fire only in
// advance(), in time order, as often as the time moved covers. Nothing fires on its own.
class ManualClock {
public:
    TickerFactory tickers() const
    {
        return [state = m_state]() -> std::unique_ptr<Ticker> { return std::make_unique<ManualTicker>(state); };
    }

    std::chrono::milliseconds now() const { return m_state->now; }

    void advance(std::chrono::milliseconds by)
    {
        const std::chrono::milliseconds until = m_state->now + by;
        while (ManualTicker *next = nextDue(until)) {
            m_state->now = next->due;
            if (next->repeat == Ticker::Repeat::EveryInterval)
                next->due += next->interval;
            else
                next->active = false;
            emit next->timeout(); // may start, stop or destroy tickers
        }
        m_state->now = until;
    }

private:
    class ManualTicker;
    struct State {
        std::chrono::milliseconds now{0};
        QList<QPointer<ManualTicker>> tickers;
    };

    class ManualTicker : public Ticker {
    public:
        explicit ManualTicker(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
            m_state->tickers.append(this);
        }

        void start(std::chrono::milliseconds every, Repeat repeating) override
        {
            Q_ASSERT(every.count() > 0);
            interval = every;
            repeat = repeating;
            due = m_state->now + interval;
            active = true;
        }
        void stop() override { active = false; }

        std::chrono::milliseconds interval{0};
        Repeat repeat = Repeat::Once;
        std::chrono::milliseconds due{0};
        bool active = false;

    private:
        std::shared_ptr<State> m_state;
    };

    // The active ticker due first by then; of two due at once, the one made first.
    ManualTicker *nextDue(std::chrono::milliseconds until) const
    {
        ManualTicker *next = nullptr;
        for (const QPointer<ManualTicker> &ticker : std::as_const(m_state->tickers)) {
            if (ticker && ticker->active && ticker->due <= until && (!next || ticker->due < next->due))
                next = ticker;
        }
        return next;
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace scrivio::test
