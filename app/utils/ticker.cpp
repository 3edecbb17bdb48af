/*
 * Runs the Ticker interface on a QTimer whose timeout is passed on as the ticker's own; the two
 * factories differ only in timer type.
 */
#include "ticker.h"

#include <QTimer>

namespace scrivio {

namespace {

class QtTicker final : public Ticker {
public:
    explicit QtTicker(Qt::TimerType type)
    {
        m_timer.setTimerType(type);
        connect(&m_timer, &QTimer::timeout, this, &Ticker::timeout);
    }

    void start(std::chrono::milliseconds interval, Repeat repeat) override
    {
        // Set on every start, since one ticker may wait once and later repeat.
        m_timer.setSingleShot(repeat == Repeat::Once);
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<Ticker> makeQtTicker()
{
    return std::make_unique<QtTicker>(Qt::CoarseTimer);
}

std::unique_ptr<Ticker> makePreciseQtTicker()
{
    return std::make_unique<QtTicker>(Qt::PreciseTimer);
}

} // namespace scrivio
