#pragma once

#include "scrivio_engine.h"

// Registers the native plug-ins that this host links with the engine.
void RegisterNativePlugins(ScrivioEngineRef engine);
