// Runs a program as the child of a console program with a console of its own, and records
// the text the program left on that console's screen, one "console-screen LINE" per line.
//   console_parent STREAMS PROGRAM [ARGUMENT...]
//     STREAMS: "none", or which of its own standard handles to hand the program: "output",
//     "output,error". The arguments are handed to the program, each in quotes.
// It first starts itself again with a new console that has no window, which Wine provides
// with or without a display, and reads that console: empty at start, its own to read back.
// Prints the reason and exits with 3 when it has no console it can read.
#include "child_process.h"
#include "record.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr wchar_t kInOwnConsole[] = L"--in-own-console";
constexpr int kNoConsole = 3;

// The arguments from first on, each in quotes (none of those the tests pass holds one).
std::wstring quoted(int argc, wchar_t **argv, int first)
{
    std::wstring text;
    for (int index = first; index < argc; ++index)
        text += L" \"" + std::wstring(argv[index]) + L"\"";
    return text;
}

// Starts this program again in a new console without a window, handing it this process's
// standard handles (the test driver's pipes) for the program to be handed some of.
int runInOwnConsole(int argc, wchar_t **argv)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + kInOwnConsole + quoted(argc, argv, 1);
    return runToExitWithOurHandles("console_parent", self, std::move(commandLine), CREATE_NO_WINDOW);
}

// Starts the program as Windows starts a GUI program from a console program: without the
// console and, unless handed some, without standard handles. DETACHED_PROCESS keeps Wine
// from attaching the program to this console and handing it the console's handles, as it
// otherwise does; the program can still attach to this, its parent's, console itself.
int runProgram(const std::wstring &streams, const wchar_t *program, const std::wstring &arguments)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    const bool handOutput = streams.find(L"output") != std::wstring::npos;
    const bool handError = streams.find(L"error") != std::wstring::npos;
    if (handOutput || handError) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = handOutput ? GetStdHandle(STD_OUTPUT_HANDLE) : nullptr;
        startup.hStdError = handError ? GetStdHandle(STD_ERROR_HANDLE) : nullptr;
    }
    const bool inherit = handOutput || handError;
    return runToExit("console_parent", program, L"\"" + std::wstring(program) + L"\"" + arguments, startup, inherit,
                     DETACHED_PROCESS);
}

std::string trimmedUtf8(const std::wstring &text)
{
    const size_t end = text.find_last_not_of(L' ');
    const std::wstring line = end == std::wstring::npos ? std::wstring() : text.substr(0, end + 1);
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), result.data(), size, nullptr, nullptr);
    return result;
}

// The console's screen buffer, or false when this process has no console it can read.
bool readScreen(HANDLE console, std::wstring &text, SHORT &width)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console, &info))
        return false;
    width = info.dwSize.X;
    text.assign(static_cast<size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
    DWORD read = 0;
    return ReadConsoleOutputCharacterW(console, text.data(), static_cast<DWORD>(text.size()), {0, 0}, &read);
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const bool inOwnConsole = argc >= 2 && std::wstring(argv[1]) == kInOwnConsole;
    if (argc < (inOwnConsole ? 4 : 3)) {
        std::fputs("usage: console_parent STREAMS PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    if (!inOwnConsole)
        return runInOwnConsole(argc, argv);

    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    std::wstring screen;
    SHORT width = 0;
    if (console == INVALID_HANDLE_VALUE || !readScreen(console, screen, width)) {
        std::fprintf(stderr, "console_parent: no console to read back (error %lu)\n", GetLastError());
        return kNoConsole;
    }
    const int exitCode = runProgram(argv[2], argv[3], quoted(argc, argv, 4));
    if (!readScreen(console, screen, width)) {
        std::fprintf(stderr, "console_parent: the console could not be read back (error %lu)\n", GetLastError());
        return kNoConsole;
    }
    CloseHandle(console);
    for (size_t start = 0; start < screen.size(); start += width) {
        const std::string line = trimmedUtf8(screen.substr(start, width));
        if (!line.empty())
            record("console-screen " + line);
    }
    return exitCode;
}
