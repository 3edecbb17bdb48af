// The Windows host of Scrivio: gives the process a console, answers --help and --version on
// it, describes the app to the engine and runs the window until it is closed.
#include "command_line.h"
#include "console.h"
#include "engine_project.h"
#include "host_options.h"
#include "host_window.h"

#include <windows.h>

#include <objbase.h>

#include <cstdio>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    SetUpConsole();
    // --help and --version are answered on the console the program was started from, with
    // no engine and no window.
    const std::vector<std::string> arguments = CollectCommandLineArguments();
    if (const auto answer = AnswerHostOption(arguments, SCRIVIO_PRODUCT_VERSION)) {
        std::fputs(answer->text.c_str(), stdout);
        std::fflush(stdout);
        return answer->exitCode;
    }
    // The engine and the plug-ins use COM on this, the window's, thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project;
    const std::wstring data = L"data";
    project.assetsPath = data + L"\\" + SCRIVIO_ASSETS_FOLDER_W;
    project.icuDataPath = data + L"\\icudtl.dat";
    project.appLibraryPath = data + L"\\app.so";
    project.entrypointArguments = arguments;

    // Declared after the project, so it is destroyed first: the window (and with it the
    // engine), then the project. Torn down before it is deleted, on every way out.
    const OwnedWindow<HostWindow> window(new HostWindow(project));
    if (!window->OpenWindow(L"Scrivio", {10, 10}, {1280, 720}))
        return 1;
    window->QuitWhenClosed(true);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    return 0;
}
