// A stand-in for the UI engine: the engine's C API over plain Win32, so the real host can
// run under Wine. It records what the host asks of it and plays a script of actions on the
// host's window once the first frame has been "drawn":
//   SCRIVIO_STANDIN_RECORD   file the record lines are appended to
//   SCRIVIO_STANDIN_FAIL     "engine" or "view": that creation fails
//   SCRIVIO_STANDIN_HANDLED  a window message number the engine reports as handled
//   SCRIVIO_STANDIN_ACTIONS  comma-separated: geometry, resize, shrink, dpichanged,
//                            min-track-size, fontchange, set-light:N, remove-light,
//                            theme-changed, end-session:N, close
// Creating the engine writes a line to standard output and one to standard error.
#include "record.h"

#include <scrivio_engine.h>
#include <shellscalingapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <sstream>

struct ScrivioPluginRegistrarState {
    std::string pluginName;
};

struct ScrivioEngineState {
    std::map<std::string, std::unique_ptr<ScrivioPluginRegistrarState>> registrars;
    ScrivioNextFrameCallback nextFrame = nullptr;
    void *nextFrameData = nullptr;
};

struct ScrivioViewControllerState {
    std::unique_ptr<ScrivioEngineState> engine;
    HWND holder = nullptr; // the view's parent until the host adopts it
    HWND view = nullptr;
};

namespace {

constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT kActionMessage = WM_APP + 2;
constexpr UINT kProbeMessage = WM_APP + 3;
constexpr wchar_t kViewClass[] = L"ScrivioStandInView";
constexpr wchar_t kProbeClass[] = L"ScrivioStandInLoopProbe";
constexpr char kOutputMarker[] = "stand-in engine created: standard output\n";
constexpr char kErrorMarker[] = "stand-in engine created: standard error\n";

ScrivioViewControllerState *activeController = nullptr;
std::deque<std::string> pendingActions;

std::string utf8(const wchar_t *text)
{
    if (!text)
        return "(null)";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text.empty() ? "-" : text;
}

std::string rectText(const RECT &rect)
{
    std::ostringstream text;
    text << rect.left << " " << rect.top << " " << rect.right - rect.left << " " << rect.bottom - rect.top;
    return text.str();
}

HWND topLevel()
{
    return activeController ? GetAncestor(activeController->view, GA_ROOT) : nullptr;
}

void recordGeometry()
{
    HWND window = topLevel();
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    RECT client{};
    GetClientRect(window, &client);
    RECT view{};
    GetWindowRect(activeController->view, &view);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&view), 2);
    record("window " + rectText(windowRect));
    record("client " + rectText(client));
    record("view " + rectText(view));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    record("work-area " + rectText(monitor.rcWork));
    record(std::string("view-parent-is-window ") + (GetParent(activeController->view) == window ? "1" : "0"));
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    record("title " + utf8(title));
    record(std::string("class-icon ") + (GetClassLongPtrW(window, GCLP_HICON) ? "1" : "0"));
}

void setLightTheme(const std::string &value)
{
    const wchar_t *key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    if (value.empty()) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
        return;
    }
    const DWORD light = std::stoul(value);
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &light, sizeof(light));
}

void runAction(const std::string &action)
{
    HWND window = topLevel();
    record("action " + action);
    if (action == "geometry")
        recordGeometry();
    else if (action == "resize")
        SetWindowPos(window, nullptr, 0, 0, 900, 500, SWP_NOMOVE | SWP_NOZORDER);
    else if (action == "shrink")
        // As a user dragging the window's corner far in: its minimum size stops it.
        SetWindowPos(window, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER);
    else if (action == "dpichanged") {
        // What Windows sends when the window moves to a monitor of another DPI.
        RECT suggested{100, 120, 100 + 1000, 120 + 600};
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    } else if (action == "min-track-size") {
        MINMAXINFO limits{};
        SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        record("min-track-size " + std::to_string(limits.ptMinTrackSize.x) + " "
               + std::to_string(limits.ptMinTrackSize.y));
    } else if (action == "fontchange")
        SendMessageW(window, WM_FONTCHANGE, 0, 0);
    else if (action.rfind("set-light:", 0) == 0)
        setLightTheme(action.substr(10));
    else if (action == "remove-light")
        setLightTheme("");
    else if (action == "theme-changed")
        SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    else if (action.rfind("end-session:", 0) == 0) {
        // What Windows sends at log-off or shut-down: may the session end, then whether it
        // does (N). The process may be ended as soon as the second message returns.
        const LRESULT mayEnd = SendMessageW(window, WM_QUERYENDSESSION, 0, 0);
        record("query-end-session " + std::to_string(mayEnd));
        SendMessageW(window, WM_ENDSESSION, std::stoul(action.substr(12)), 0);
        record(std::string("end-session-returned window-exists ") + (IsWindow(window) ? "1" : "0"));
    } else if (action == "close")
        PostMessageW(window, WM_CLOSE, 0, 0);
}

void queueActions()
{
    std::istringstream actions(standInSetting("SCRIVIO_STANDIN_ACTIONS"));
    for (std::string action; std::getline(actions, action, ',');)
        if (!action.empty())
            pendingActions.push_back(action);
}

LRESULT CALLBACK viewProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case kFrameMessage: {
        // The first frame is ready: let the host show its window, then play the script.
        ScrivioEngineState *engine = activeController ? activeController->engine.get() : nullptr;
        if (engine && engine->nextFrame) {
            record(std::string("frame window-visible ") + (IsWindowVisible(topLevel()) ? "1" : "0"));
            const auto callback = engine->nextFrame;
            engine->nextFrame = nullptr;
            callback(engine->nextFrameData);
            record(std::string("after-callback window-visible ") + (IsWindowVisible(topLevel()) ? "1" : "0"));
            queueActions();
            PostMessageW(hwnd, kActionMessage, 0, 0);
        }
        return 0;
    }
    case kActionMessage:
        if (!pendingActions.empty()) {
            const std::string action = pendingActions.front();
            pendingActions.pop_front();
            runAction(action);
            PostMessageW(hwnd, kActionMessage, 0, 0);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        HBRUSH brush = CreateSolidBrush(RGB(0x67, 0x3A, 0xB7));
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &paint);
        return 0;
    }
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Receives one posted message: proof that a message loop ran.
LRESULT CALLBACK probeProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == kProbeMessage) {
        record("message-loop-ran");
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

void registerClass(const wchar_t *name, WNDPROC procedure)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

void startLoopProbe()
{
    registerClass(kProbeClass, probeProcedure);
    HWND probe =
        CreateWindowExW(0, kProbeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    PostMessageW(probe, kProbeMessage, 0, 0);
}

// The host's console at the time it creates the engine, whether that console has a window,
// and whether a command interpreter it started (to borrow a console from) is still running.
void recordConsole()
{
    record(std::string("console ") + (GetConsoleCP() != 0 ? "attached" : "none"));
    record(std::string("console-window ") + (GetConsoleWindow() ? "present" : "none"));
    int interpreters = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == GetCurrentProcessId() && lstrcmpiW(entry.szExeFile, L"cmd.exe") == 0)
            ++interpreters;
    }
    CloseHandle(snapshot);
    record("interpreters-running " + std::to_string(interpreters));
}

} // namespace

extern "C" {

ScrivioEngineRef ScrivioEngineCreate(const ScrivioEngineProperties *properties)
{
    recordConsole();
    // Output after the host set up its console: where it arrives shows where the host's
    // standard streams lead.
    std::fputs(kOutputMarker, stdout);
    std::fflush(stdout);
    std::fputs(kErrorMarker, stderr);
    std::fflush(stderr);
    record("project assets=" + utf8(properties->assets_path) + " icu=" + utf8(properties->icu_data_path)
           + " app=" + utf8(properties->app_library_path) + " entrypoint=" + properties->entrypoint);
    record("argc " + std::to_string(properties->entrypoint_argc)
           + (properties->entrypoint_argv ? " argv" : " no-argv"));
    for (int index = 0; index < properties->entrypoint_argc; ++index)
        record("arg " + hex(properties->entrypoint_argv[index]));
    if (standInSetting("SCRIVIO_STANDIN_FAIL") == "engine")
        return nullptr;
    return new ScrivioEngineState;
}

bool ScrivioEngineDestroy(ScrivioEngineRef engine)
{
    record("engine-destroyed");
    delete engine;
    return true;
}

ScrivioMessengerRef ScrivioEngineGetMessenger(ScrivioEngineRef engine)
{
    record("messenger");
    return reinterpret_cast<ScrivioMessengerRef>(engine);
}

ScrivioPluginRegistrarRef ScrivioEngineGetPluginRegistrar(ScrivioEngineRef engine, const char *pluginName)
{
    auto &registrar = engine->registrars[pluginName];
    if (!registrar)
        registrar = std::make_unique<ScrivioPluginRegistrarState>(ScrivioPluginRegistrarState{pluginName});
    record(std::string("registrar ") + pluginName + " " + pointerText(registrar.get()));
    return registrar.get();
}

void ScrivioEngineReloadSystemFonts(ScrivioEngineRef)
{
    record("reload-fonts");
}

void ScrivioEngineSetNextFrameCallback(ScrivioEngineRef engine, ScrivioNextFrameCallback callback, void *userData)
{
    record("next-frame-callback");
    engine->nextFrame = callback;
    engine->nextFrameData = userData;
}

void ScrivioEngineResyncOutputStreams(void)
{
    record("resync-streams");
}

ScrivioViewControllerRef ScrivioViewControllerCreate(int width, int height, ScrivioEngineRef engine)
{
    record("view-controller " + std::to_string(width) + "x" + std::to_string(height));
    startLoopProbe();
    auto controller = std::make_unique<ScrivioViewControllerState>();
    controller->engine.reset(engine);
    if (!engine || standInSetting("SCRIVIO_STANDIN_FAIL") == "view") {
        if (engine)
            record("engine-destroyed");
        return nullptr;
    }
    registerClass(kViewClass, viewProcedure);
    controller->holder = CreateWindowExW(0, kViewClass, L"", WS_OVERLAPPED, 0, 0, width, height, nullptr, nullptr,
                                         GetModuleHandleW(nullptr), nullptr);
    controller->view = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                       controller->holder, nullptr, GetModuleHandleW(nullptr), nullptr);
    activeController = controller.get();
    return controller.release();
}

void ScrivioViewControllerDestroy(ScrivioViewControllerRef controller)
{
    record("view-controller-destroyed");
    if (activeController == controller)
        activeController = nullptr;
    DestroyWindow(controller->view);
    DestroyWindow(controller->holder);
    if (controller->engine)
        record("engine-destroyed");
    delete controller;
}

ScrivioEngineRef ScrivioViewControllerGetEngine(ScrivioViewControllerRef controller)
{
    return controller->engine.get();
}

ScrivioViewRef ScrivioViewControllerGetView(ScrivioViewControllerRef controller)
{
    return reinterpret_cast<ScrivioViewRef>(controller->view);
}

void ScrivioViewControllerForceRedraw(ScrivioViewControllerRef controller)
{
    record("force-redraw");
    PostMessageW(controller->view, kFrameMessage, 0, 0);
}

HWND ScrivioViewGetHWND(ScrivioViewRef view)
{
    return reinterpret_cast<HWND>(view);
}

bool ScrivioViewControllerHandleTopLevelWindowProc(ScrivioViewControllerRef, HWND, UINT message, WPARAM, LPARAM,
                                                   LRESULT *result)
{
    const std::string handled = standInSetting("SCRIVIO_STANDIN_HANDLED");
    if (handled.empty() || std::to_string(message) != handled)
        return false;
    record("engine-handled " + handled);
    *result = 0;
    return true;
}

UINT ScrivioDesktopGetDpiForMonitor(HMONITOR monitor)
{
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        dpiX = 96;
    record("dpi " + std::to_string(dpiX));
    return dpiX;
}

} // extern "C"
