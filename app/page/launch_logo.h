#pragma once

#include <QPixmap>

namespace scrivio::launch_logo {

// The launch screen's logo, a window-sized image. Decoding it takes longer than building the
// rest of the first screen, so the app's entry point starts it on a worker thread before the
// screens are built, and the launch screen takes the result.

// Starts reading and decoding the logo from the app's assets on a worker thread.
void startDecoding();

// The logo: waits for the decoding started before, or reads it now when none was started. A
// null pixmap when the asset cannot be read or decoded.
QPixmap take();

} // namespace scrivio::launch_logo
