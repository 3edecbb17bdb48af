#pragma once

#include "libxdo.h"
#include "scrivio/platform/text_injector.h"

#include <atomic>
#include <memory>
#include <optional>

namespace scrivio {

// Types into the focused window of an X11 desktop through libxdo, loaded when typing is first
// asked about. The typing itself runs on Qt's global thread pool, one text at a time; stop()
// takes effect before the next chunk (see xdo_typing.h).
class XdoTextInjector final : public platform::TextInjector {
public:
    explicit XdoTextInjector(const char *libraryFile = "libxdo.so.3");

    // Judged once, on first asking: the session, then the library, then the display.
    Support support() const override;
    QCoro::Task<Outcome> type(QString text) override;
    void stop() override;

private:
    const char *m_libraryFile;
    mutable std::optional<Support> m_support;
    mutable std::shared_ptr<const Libxdo> m_library;
    // The request to stop of the run under way, shared with the thread that types it.
    std::shared_ptr<std::atomic_bool> m_stopRequested;
};

} // namespace scrivio
