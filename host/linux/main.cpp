// The Linux host of Scrivio.
#include "native_plugins.h"
#include "run_host.h"

int main(int argc, char **argv)
{
    return RunScrivioHost(std::vector<const char *>(argv + 1, argv + argc), RegisterNativePlugins);
}
