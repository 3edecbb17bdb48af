// Where the app library and its data lie, as the host hands it to the engine.
#pragma once

#include <string>
#include <vector>

struct EngineProject {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring appLibraryPath;
    // Empty for the app library's default entry point.
    std::string entrypoint;
    // UTF-8, one per command-line argument after the program path.
    std::vector<std::string> entrypointArguments;
};
