#pragma once

#include "scrivio_engine.h"

#include <QStringList>
#include <QWidget>

#include <memory>

namespace scrivio {

// Called by the app library's entry point: root becomes the content of the engine's view.
// Without a running engine the root is dropped with a warning.
SCRIVIO_ENGINE_API void runApp(std::unique_ptr<QWidget> root);

// The arguments the host handed over for the app, in order; empty without a running engine.
SCRIVIO_ENGINE_API QStringList appArguments();

// Ends the run as closing the window does, once the event loop gets to it: the host's event
// loop ends (with exitCode where the host runs Qt's loop) and the app is torn down, its
// pending work saved on the way. A window not yet shown stays hidden.
SCRIVIO_ENGINE_API void quitApp(int exitCode);

} // namespace scrivio
