#pragma once

#include "libxdo.h"

#include <QString>

#include <functional>

namespace scrivio {

// Types text into the window that has the keyboard focus, as keystrokes. Blocks; a second call
// meanwhile waits for the first to return. sent is told, once the last keystroke is out, whether libxdo took every
// part; the keymap is restored after that, and the call returns when it is.
//
// Characters the keymap lacks are bound to spare keys first (see spare_keys.h), in batches as
// many as those keys hold. Line breaks are typed as Return.
void typeWithXdo(const Libxdo &library, const QString &text, const std::function<void(bool typed)> &sent);

} // namespace scrivio
