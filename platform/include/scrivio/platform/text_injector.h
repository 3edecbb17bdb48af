#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace scrivio::platform {

// Types text into whichever window of another program has the keyboard focus, as keystrokes,
// exactly as if the user had typed it: every character (accents, CJK, emoji), line breaks as
// Enter, tabs as Tab.
class TextInjector {
public:
    static constexpr const char *kServiceName = "scrivio.text_injector";

    // Whether typing can work on this desktop, and if not, why.
    enum class Support {
        Supported,
        WaylandSession, // a Wayland session: programs cannot type into other programs' windows
        LibraryMissing, // the library that types is not installed
        NoDisplay,      // no display to type on
    };

    virtual ~TextInjector() = default;

    virtual Support support() const = 0;
    // Types text into the focused window; answers whether all of it was sent. One text at a
    // time: a caller awaits one before it types the next, or the keystrokes could interleave.
    virtual QCoro::Task<bool> type(QString text) = 0;
};

} // namespace scrivio::platform
