#include "console.h"

#include <windows.h>

#include <scrivio_engine.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace {

// Starts a command interpreter with a console of no window, attaches to that console and
// ends the interpreter: a console for the standard streams without a window appearing.
void BorrowHiddenConsole()
{
    // The system's own interpreter by its full path: found by name alone, a "cmd.exe" in
    // the program's or the working folder would be started instead.
    wchar_t interpreter[MAX_PATH];
    const UINT folderLength = GetSystemDirectoryW(interpreter, MAX_PATH);
    if (folderLength == 0 || folderLength + 9 > MAX_PATH)
        return;
    lstrcatW(interpreter, L"\\cmd.exe");
    wchar_t commandLine[MAX_PATH] = L"cmd.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION child{};
    // CREATE_NO_WINDOW alone: the child gets a new console that has no window at all. Together
    // with CREATE_NEW_CONSOLE it would be ignored, and the new console's window be hidden by
    // SW_HIDE only, which a terminal the system hands new consoles to (Windows Terminal) does
    // not heed: its window would appear.
    if (!CreateProcessW(interpreter, commandLine, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &child))
        return;

    // The child's console may not exist yet: ask again until it does, or until another
    // error says it never will (this process already has a console, for one). The child
    // is ended either way; it was only started for its console.
    while (!AttachConsole(child.dwProcessId) && GetLastError() == ERROR_INVALID_HANDLE) {}
    TerminateProcess(child.hProcess, 0);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
}

void reopenOnConsole(FILE *stream, int fallbackSource, int descriptor)
{
    FILE *reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(fallbackSource, descriptor);
}

} // namespace

void OpenDebugConsole()
{
    if (!AllocConsole())
        return;
    reopenOnConsole(stdout, _fileno(stdout), 1);
    reopenOnConsole(stderr, _fileno(stdout), 2);
    std::ios::sync_with_stdio(true);
    ScrivioEngineResyncOutputStreams();
}

void SetUpConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent())
        BorrowHiddenConsole();
    else
        OpenDebugConsole();
}
