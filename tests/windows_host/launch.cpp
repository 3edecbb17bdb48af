// Starts a program with an exact UTF-16 command line, which a Unix shell cannot pass through
// Wine (an unpaired surrogate, for one), and returns its exit code.
//   launch PROGRAM COMMAND_LINE_HEX   (the command line as hexadecimal UTF-16 code units)
#include "child_process.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t **argv)
{
    if (argc != 3) {
        std::fputs("usage: launch PROGRAM COMMAND_LINE_HEX\n", stderr);
        return 2;
    }
    std::wstring commandLine;
    const std::wstring hex = argv[2];
    for (size_t index = 0; index + 4 <= hex.size(); index += 4)
        commandLine += static_cast<wchar_t>(std::wcstoul(hex.substr(index, 4).c_str(), nullptr, 16));

    return runToExitWithOurHandles("launch", argv[1], std::move(commandLine), 0);
}
