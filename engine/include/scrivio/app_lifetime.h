#pragma once

#include "scrivio_engine.h"

#include <QStringList>

namespace scrivio {

// The arguments the host handed over for the app, in order; empty without a running engine.
SCRIVIO_ENGINE_API QStringList appArguments();

// Ends the run as closing the window does, once the event loop gets to it: the host's event
// loop ends (with exitCode where the host runs Qt's loop) and the app is torn down, its
// pending work saved on the way. A window not yet shown stays hidden.
SCRIVIO_ENGINE_API void quitApp(int exitCode);

} // namespace scrivio
