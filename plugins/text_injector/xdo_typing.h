#pragma once

#include "libxdo.h"
#include "scrivio/platform/text_injector.h"

#include <QString>

#include <cstddef>
#include <functional>

namespace scrivio {

// Characters typed between two looks at whether the run is to go on: few enough that a run
// stops before many keystrokes reach a window they were not meant for.
constexpr std::size_t kCharactersPerChunk = 48;

// Types text into the window that has the keyboard focus, as keystrokes. Blocks; a second call
// meanwhile waits for the first to return. sent is told how the run ended once the last
// keystroke is out; the keymap is restored after that, and the call returns when it is.
//
// Characters the keymap lacks are bound to spare keys first (see spare_keys.h), in batches as
// many as those keys hold. Line breaks are typed as Return. The modifiers held and Caps Lock
// are released for the typing and restored after it. Before each chunk the run ends, Stopped,
// when stopRequested answers true, another window has the focus than at the start, or Escape
// is down.
void typeWithXdo(const Libxdo &library, const QString &text, const std::function<bool()> &stopRequested,
                 const std::function<void(platform::TextInjector::Outcome)> &sent);

} // namespace scrivio
