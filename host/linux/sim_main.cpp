// scrivio-sim [SCENARIO [ARGUMENTS...]]: Scrivio with a simulated pen in place of the
// Bluetooth stack, playing the scenario file, or the demo scenario that comes with it when none
// is given. For demos without a pen and end-to-end tests.
#include "host_files.h"
#include "host_plugins.h"
#include "run_host.h"
#include "simulated_pen_plugin.h"

#include <cstdio>
#include <string>

namespace {

void registerSimulatedPlugins(ScrivioEngineRef engine)
{
    RegisterHostPlugins(engine, SimulatedPenRegisterWithRegistrar, SCRIVIO_SIMULATED_PEN_PLUGIN_NAME);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string scenario =
        argc < 2 ? (HostFolder() / BundledOrInstalledPath("scenarios/demo.scenario")).string() : argv[1];
    if (!SimulatedPenLoadScenario(scenario.c_str())) {
        std::fputs("usage: scrivio-sim [SCENARIO [ARGUMENTS...]]\n", stderr);
        return 2;
    }
    const int firstAppArgument = argc < 2 ? argc : 2;
    return RunScrivioHost(std::vector<const char *>(argv + firstAppArgument, argv + argc), registerSimulatedPlugins);
}
