#include "command_line.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

std::string WideToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    const int sizeWithTerminator =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    const int length = sizeWithTerminator - 1;
    if (length <= 0)
        return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(std::wcslen(text)), utf8.data(),
                            length, nullptr, nullptr)
        == 0)
        return {};
    return utf8;
}

std::vector<std::string> ArgumentsFromCommandLine(const wchar_t *commandLine)
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments)
        return {};
    std::vector<std::string> utf8Arguments;
    // Index 0 is the program itself.
    for (int index = 1; index < count; ++index)
        utf8Arguments.push_back(WideToUtf8(arguments[index]));
    LocalFree(arguments);
    return utf8Arguments;
}

std::vector<std::string> CollectCommandLineArguments()
{
    return ArgumentsFromCommandLine(GetCommandLineW());
}
