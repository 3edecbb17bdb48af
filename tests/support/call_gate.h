#pragma once

// moc (Qt 6.4) cannot parse <coroutine>; nothing here is for it.
#ifndef Q_MOC_RUN

#include <coroutine>
#include <utility>
#include <vector>

namespace scrivio::test {

// Lets a test hold an awaited call of a fake pending: while the gate is held, a coroutine
// that awaits pass() stays suspended until the test opens the gate, so the test can act
// while the code under test waits. The awaiter only points at the gate (QCoro 0.8 with GCC 12
// copies an lvalue awaitable).
class CallGate {
public:
    void hold() { m_held = true; }
    bool held() const { return m_held; }
    int waiting() const { return int(m_waiters.size()); }

    auto pass()
    {
        struct Awaiter {
            CallGate *gate;
            bool await_ready() const noexcept { return !gate->m_held; }
            void await_suspend(std::coroutine_handle<> waiter) { gate->m_waiters.push_back(waiter); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

    // Lets every waiting call go on, in the order they arrived.
    void open()
    {
        m_held = false;
        for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
            waiter.resume();
    }

private:
    bool m_held = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace scrivio::test

#endif // Q_MOC_RUN
