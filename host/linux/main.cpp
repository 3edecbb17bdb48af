// The Linux host of Scrivio.
#include "host_options.h"
#include "native_plugins.h"
#include "run_host.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (const auto answer =
            AnswerHostOption(std::vector<std::string>(argv + 1, argv + argc), SCRIVIO_PRODUCT_VERSION)) {
        std::fputs(answer->text.c_str(), stdout);
        return answer->exitCode;
    }
    return RunScrivioHost(std::vector<const char *>(argv + 1, argv + argc), RegisterNativePlugins);
}
