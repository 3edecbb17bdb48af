#include "console.h"
#include "std_stream.h"

#include <windows.h>

#include <scrivio_engine.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <share.h>

namespace {

// Starts a command interpreter with a console of no window, attaches to that console and
// ends the interpreter: a console for the standard streams without a window appearing.
// Returns whether this process attached to it.
bool BorrowHiddenConsole()
{
    // The system's own interpreter by its full path: found by name alone, a "cmd.exe" in
    // the program's or the working folder would be started instead.
    wchar_t interpreter[MAX_PATH];
    const UINT folderLength = GetSystemDirectoryW(interpreter, MAX_PATH);
    if (folderLength == 0 || folderLength + 9 > MAX_PATH)
        return false;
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
        return false;

    // The child's console may not exist yet: ask again until it does, or until another
    // error says it never will (this process already has a console, for one). The child
    // is ended either way; it was only started for its console.
    bool attached = false;
    do
        attached = AttachConsole(child.dwProcessId);
    while (!attached && GetLastError() == ERROR_INVALID_HANDLE);
    TerminateProcess(child.hProcess, 0);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return attached;
}

// Reopens a standard stream (on descriptor 1 or 2) onto the console. Where the C runtime
// will not, the descriptor is pointed at the console instead.
void reopenOnConsole(FILE *stream, int descriptor)
{
    // freopen_s can report success without a stream: the stream it gives is what counts.
    FILE *reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) == 0 && reopened)
        return;
    int console = -1;
    if (_sopen_s(&console, "CONOUT$", _O_WRONLY | _O_TEXT, _SH_DENYNO, 0) != 0)
        return;
    _dup2(console, descriptor);
    _close(console);
#if defined(__MINGW32__) && !defined(_UCRT)
    // A stream the C runtime found no handle for at start-up has no descriptor (-2), and
    // Wine's msvcrt will not reopen such a stream: it is given the descriptor. Microsoft's
    // C runtimes reopen it; only msvcrt's FILE is open to the program.
    if (_fileno(stream) < 0)
        stream->_file = descriptor;
#endif
}

// Binds the chosen streams to the console this process has: a GUI program's C runtime
// found no console at start-up, so its streams lead nowhere until reopened. The C++ streams
// and the engine then pick the reopened ones up.
void bindStreamsToConsole(bool output, bool error)
{
    if (!output && !error)
        return;
    if (output)
        reopenOnConsole(stdout, 1);
    if (error)
        reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio(true);
    ScrivioEngineResyncOutputStreams();
}

} // namespace

void OpenDebugConsole()
{
    if (!AllocConsole())
        return;
    bindStreamsToConsole(true, true);
}

void SetUpConsole()
{
    // A stream already leading to a file, a pipe or a device stays there. Decided before
    // attaching, which may replace the process's standard handles with the console's.
    const bool outputRedirected = IsRedirectedStream(stdout);
    const bool errorRedirected = IsRedirectedStream(stderr);
    const bool attachedToParent = AttachConsole(ATTACH_PARENT_PROCESS);
    if (attachedToParent || !IsDebuggerPresent()) {
        const bool borrowed = BorrowHiddenConsole();
        if (attachedToParent || borrowed)
            bindStreamsToConsole(!outputRedirected, !errorRedirected);
    } else
        OpenDebugConsole();
}
