#pragma once

#include "scrivio/platform/ble_central.h"

#include <QTimer>

#include <coroutine>
#include <optional>
#include <utility>

namespace scrivio::ble {

// The end of one waited command, whoever gets there first: the stack's answer, an error, the
// timeout, the link going away or the client being destroyed. Later arrivals are ignored.
// co_await it from a coroutine; the waiter is resumed from the event loop, never from inside the
// Qt signal that settled it, so the coroutine may freely tear down the object that emitted.
class Pending {
public:
    Pending() = default;
    Q_DISABLE_COPY_MOVE(Pending)

    void succeed() { finish(platform::BleResult<>::success()); }
    void fail(const QString &reason) { finish(platform::BleResult<>::failure(reason)); }

    // The awaiter only points here: with GCC 12 and QCoro 0.8 an lvalue awaitable is copied,
    // and a copy would keep the waiting coroutine to itself.
    auto operator co_await() noexcept
    {
        struct Awaiter {
            Pending *pending;
            bool await_ready() const noexcept { return pending->m_result.has_value(); }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { pending->m_waiter = waiter; }
            platform::BleResult<> await_resume() { return std::move(*pending->m_result); }
        };
        return Awaiter{this};
    }

private:
    void finish(platform::BleResult<> result)
    {
        if (m_result)
            return;
        m_result = std::move(result);
        if (auto waiter = std::exchange(m_waiter, {}))
            QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }

    std::optional<platform::BleResult<>> m_result;
    std::coroutine_handle<> m_waiter;
};

} // namespace scrivio::ble
