#pragma once

#include "libxdo.h"

#include <QString>

namespace scrivio {

// Types text into the window that has the keyboard focus, as keystrokes, and returns once all
// of it has been sent: whether libxdo took every part. Blocks; one text at a time per display.
//
// Characters the keymap lacks are bound to spare keys first (see spare_keys.h), in batches as
// many as those keys hold; the keymap is as it was afterwards. Line breaks are typed as Return.
bool typeWithXdo(const Libxdo &library, const QString &text);

} // namespace scrivio
