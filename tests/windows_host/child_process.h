// Starting a program from the tests' own launchers and waiting for its exit code.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>

// Starts program with commandLine and startup and returns its exit code once it has ended;
// 2 when it cannot be started, with the reason on standard error, named after who.
inline int runToExit(const char *who, const wchar_t *program, std::wstring commandLine, STARTUPINFOW &startup,
                     BOOL inheritHandles, DWORD creationFlags)
{
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, inheritHandles, creationFlags, nullptr, nullptr,
                        &startup, &child)) {
        std::fprintf(stderr, "%s: cannot start %ls (error %lu)\n", who, program, GetLastError());
        return 2;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD exitCode = 2;
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return static_cast<int>(exitCode);
}

// The same, handing the program this process's standard handles.
inline int runToExitWithOurHandles(const char *who, const wchar_t *program, std::wstring commandLine,
                                   DWORD creationFlags)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    return runToExit(who, program, std::move(commandLine), startup, TRUE, creationFlags);
}
