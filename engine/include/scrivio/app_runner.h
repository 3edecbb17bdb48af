#pragma once

#include "scrivio/app_lifetime.h"
#include "scrivio_engine.h"

#include <QWidget>

#include <memory>

namespace scrivio {

// Called by the app library's entry point: root becomes the content of the engine's view.
// Without a running engine the root is dropped with a warning.
SCRIVIO_ENGINE_API void runApp(std::unique_ptr<QWidget> root);

} // namespace scrivio
