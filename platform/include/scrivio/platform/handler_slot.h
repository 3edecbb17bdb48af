#pragma once

#include <functional>
#include <utility>

namespace scrivio::platform {

// The one handler of an event, for a std::function type such as std::function<void(int)>.
// Assigning a handler replaces the previous one, an empty function clears it. A call runs a
// copy of the handler, so the handler may replace or clear handlers, its own included, while
// it runs; with no handler set, a call does nothing.
template<class Handler>
class HandlerSlot;

template<class... Args>
class HandlerSlot<std::function<void(Args...)>> {
public:
    using Handler = std::function<void(Args...)>;

    HandlerSlot &operator=(Handler handler)
    {
        m_handler = std::move(handler);
        return *this;
    }

    explicit operator bool() const { return bool(m_handler); }

    void operator()(Args... args) const
    {
        if (const Handler handler = m_handler)
            handler(std::forward<Args>(args)...);
    }

private:
    Handler m_handler;
};

} // namespace scrivio::platform
