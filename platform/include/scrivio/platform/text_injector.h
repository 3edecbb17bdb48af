#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace scrivio::platform {

// Types text into whichever window of another program has the keyboard focus, as keystrokes,
// exactly as if the user had typed it: every character (accents, CJK, emoji), "\n" as Enter,
// "\t" as Tab. Callers pass printable text only. No modifier is ever added: modifiers and Caps
// Lock the user holds are released for the typing and restored after it. Text goes in chunks; a
// typing run stops (the rest is dropped) when the focused window changes, when the user presses
// Escape, or when stop() is called, taking effect within a chunk.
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

    // How a typing run ended.
    enum class Outcome {
        Typed,   // all of the text was sent
        Stopped, // stopped by a focus change, Escape or stop(): the rest was dropped
        Failed,  // the text could not be sent
    };

    virtual Support support() const = 0;
    // Types text into the focused window. One text at a time: a caller awaits one before it
    // types the next, or the keystrokes could interleave.
    virtual QCoro::Task<Outcome> type(QString text) = 0;
    // Stops the typing run under way, if any.
    virtual void stop() = 0;
};

} // namespace scrivio::platform
