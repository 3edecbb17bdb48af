#pragma once

#include "scrivio_engine.h"

#include <vector>

using RegisterPlugins = void (*)(ScrivioEngineRef engine);

// Starts the engine with the app library from "data" beside the executable and the assets found
// as host_files.h describes, registers the plug-ins, opens the window when its first frame is
// ready and runs until it is closed.
// Returns the process exit code: 0 after the window was closed, 1 when the engine or its
// view cannot be created.
int RunScrivioHost(const std::vector<const char *> &appArguments, RegisterPlugins registerPlugins);
