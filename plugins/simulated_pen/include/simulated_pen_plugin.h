#ifndef SCRIVIO_SIMULATED_PEN_PLUGIN_H
#define SCRIVIO_SIMULATED_PEN_PLUGIN_H

#include "scrivio_engine.h"
#include "scrivio_simulated_pen_plugin_export.h"

#define SCRIVIO_SIMULATED_PEN_PLUGIN_NAME "SimulatedPen"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the scenario the simulated pen will play. False, with the reason on standard error,
 * when the file cannot be read or has an error. */
SCRIVIO_SIMULATED_PEN_PLUGIN_API bool SimulatedPenLoadScenario(const char *path_utf8);

/* Registers a Bluetooth LE central with a virtual adapter and a virtual pen that follows the
 * loaded scenario, in place of the real Bluetooth plug-in. */
SCRIVIO_SIMULATED_PEN_PLUGIN_API void SimulatedPenRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif /* SCRIVIO_SIMULATED_PEN_PLUGIN_H */
