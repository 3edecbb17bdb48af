// scrivio-sim SCENARIO [ARGUMENTS...]: Scrivio with a simulated pen in place of the
// Bluetooth stack, playing the scenario file. For demos without a pen and end-to-end tests.
#include "permission_plugin.h"
#include "run_host.h"
#include "simulated_pen_plugin.h"
#include "text_injector_plugin.h"
#include "tts_plugin.h"
#include "url_launcher_plugin.h"

#include <cstdio>

namespace {

void registerSimulatedPlugins(ScrivioEngineRef engine)
{
    TextToSpeechWindowsRegisterWithRegistrar(ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_TTS_PLUGIN_NAME));
    PermissionHandlerWindowsRegisterWithRegistrar(
        ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_PERMISSION_PLUGIN_NAME));
    SimulatedPenRegisterWithRegistrar(ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_SIMULATED_PEN_PLUGIN_NAME));
    UrlLauncherWindowsRegisterWithRegistrar(ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_URL_LAUNCHER_PLUGIN_NAME));
    TextInjectorWindowsRegisterWithRegistrar(
        ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_TEXT_INJECTOR_PLUGIN_NAME));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: scrivio-sim SCENARIO [ARGUMENTS...]\n", stderr);
        return 2;
    }
    if (!SimulatedPenLoadScenario(argv[1]))
        return 2;
    return RunScrivioHost(std::vector<const char *>(argv + 2, argv + argc), registerSimulatedPlugins);
}
