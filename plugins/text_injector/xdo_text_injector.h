#pragma once

#include "libxdo.h"
#include "scrivio/platform/text_injector.h"

#include <memory>
#include <optional>

namespace scrivio {

// Types into the focused window of an X11 desktop through libxdo, loaded when typing is first
// asked about. The typing itself runs on Qt's global thread pool, one text at a time.
class XdoTextInjector final : public platform::TextInjector {
public:
    explicit XdoTextInjector(const char *libraryFile = "libxdo.so.3");

    // Judged once, on first asking: the session, then the library, then the display.
    Support support() const override;
    QCoro::Task<bool> type(QString text) override;

private:
    const char *m_libraryFile;
    mutable std::optional<Support> m_support;
    mutable std::shared_ptr<const Libxdo> m_library;
};

} // namespace scrivio
