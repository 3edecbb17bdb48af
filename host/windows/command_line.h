// The program's command line as the UTF-8 arguments the app receives.
#pragma once

#include <string>
#include <vector>

// UTF-8 of a NUL-terminated UTF-16 text; "" for null, empty or unconvertible text (an
// unpaired surrogate, for example).
std::string WideToUtf8(const wchar_t *text);

// The arguments after the program path, split as CommandLineToArgvW splits them.
std::vector<std::string> ArgumentsFromCommandLine(const wchar_t *commandLine);

// The arguments of this process's command line.
std::vector<std::string> CollectCommandLineArguments();
