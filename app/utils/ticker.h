#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace scrivio {

// A timer to wait with: timeout() once the interval has passed, and again after every further
// interval when it repeats. The product's runs on a QTimer; tests pass their own, which fires
// only when the test moves its clock.
class Ticker : public QObject {
    Q_OBJECT
public:
    enum class Repeat { Once, EveryInterval };

    using QObject::QObject;

    // Starts, or starts again from now.
    virtual void start(std::chrono::milliseconds interval, Repeat repeat) = 0;
    virtual void stop() = 0;

signals:
    void timeout();
};

using TickerFactory = std::function<std::unique_ptr<Ticker>()>;

// A ticker on a QTimer, a coarse one: it may fire up to 5 % early, which saves wake-ups.
std::unique_ptr<Ticker> makeQtTicker();
// A ticker on a precise QTimer, which never fires early: for a wait whose length is promised.
std::unique_ptr<Ticker> makePreciseQtTicker();

} // namespace scrivio
