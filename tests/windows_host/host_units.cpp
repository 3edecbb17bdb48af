// The host's parts that need no engine, run under Wine: the command line as UTF-8
// arguments, which standard handles count as redirected, the title-bar theme read from the
// registry, the window class living as long as a window object does, a window's own teardown
// running before its native window goes, and the program's resources.
//   host_units SCRIVIO_EXE
#include "../../app/theme/title_bar_look_win32.h"
#include "command_line.h"
#include "std_stream.h"
#include "title_bar_theme.h"
#include "win32_window.h"

#include <memory>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

int failures = 0;

template<typename Actual, typename Expected>
void check(const char *what, const Actual &actual, const Expected &expected)
{
    if (actual == expected)
        return;
    ++failures;
    std::fprintf(stderr, "FAIL: %s\n", what);
}

void wideToUtf8Cases()
{
    struct Case {
        const char *name;
        const wchar_t *text;
        std::string expected;
    };
    const wchar_t highAlone[] = {L'a', 0xD800, L'b', 0};
    const wchar_t lowAlone[] = {0xDC00, 0};
    const wchar_t highAtEnd[] = {L'x', 0xDBFF, 0};
    const Case cases[] = {
        {"null", nullptr, ""},
        {"empty", L"", ""},
        {"ascii", L"plain", "plain"},
        {"latin and CJK", L"\u00e9t\u00e9 \u65e5\u672c", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"},
        {"surrogate pair", L"\U0001F58A", "\xf0\x9f\x96\x8a"},
        {"unpaired high surrogate", highAlone, ""},
        {"unpaired low surrogate", lowAlone, ""},
        {"high surrogate at the end", highAtEnd, ""},
    };
    for (const Case &c : cases)
        check(c.name, WideToUtf8(c.text), c.expected);
}

void argumentCases()
{
    using Arguments = std::vector<std::string>;
    struct Case {
        const char *name;
        const wchar_t *commandLine;
        Arguments expected;
    };
    const Case cases[] = {
        {"program only", L"Scrivio.exe", {}},
        {"quoted program path", L"\"C:\\Program Files\\Scrivio\\Scrivio.exe\"", {}},
        {"two plain", L"Scrivio.exe one two", {"one", "two"}},
        {"spaces collapse", L"Scrivio.exe   one \t two  ", {"one", "two"}},
        {"quoted with space", L"Scrivio.exe \"two words\" x", {"two words", "x"}},
        {"escaped quote", L"Scrivio.exe say\\\"hi\\\"", {"say\"hi\""}},
        {"backslashes before a quote", L"Scrivio.exe \"a\\\\\" b", {"a\\", "b"}},
        {"backslashes elsewhere stay", L"Scrivio.exe C:\\dir\\file.txt", {"C:\\dir\\file.txt"}},
        {"empty quoted", L"Scrivio.exe \"\" z", {"", "z"}},
        {"non-ASCII",
         L"Scrivio.exe \u00fcber \u6587",
         {"\xc3\xbc"
          "ber",
          "\xe6\x96\x87"}},
    };
    for (const Case &c : cases)
        check(c.name, ArgumentsFromCommandLine(c.commandLine), c.expected);
}

void redirectedHandleCases()
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    wchar_t path[MAX_PATH];
    GetTempFileNameW(folder, L"std", 0, path);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    HANDLE device =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE pipeRead = nullptr;
    HANDLE pipeWrite = nullptr;
    CreatePipe(&pipeRead, &pipeWrite, nullptr, 0);
    HANDLE closed = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    CloseHandle(closed);

    struct Case {
        const char *name;
        HANDLE handle;
        bool expected;
    };
    const Case cases[] = {
        {"file: redirected", file, true},
        {"pipe: redirected", pipeWrite, true},
        {"NUL device: redirected", device, true},
        {"no handle", nullptr, false},
        {"invalid handle", INVALID_HANDLE_VALUE, false},
        {"C runtime's no-console handle (-2)", reinterpret_cast<HANDLE>(-2), false},
        {"closed handle", closed, false},
    };
    for (const Case &c : cases)
        check(c.name, IsRedirectedHandle(c.handle), c.expected);
    CloseHandle(pipeRead);
    CloseHandle(pipeWrite);
    CloseHandle(device);
    CloseHandle(file);
}

struct AttributeCall {
    HWND window;
    DWORD attribute;
    DWORD value;
    DWORD size;
};
std::vector<AttributeCall> attributeCalls;

HRESULT WINAPI recordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    attributeCalls.push_back({window, attribute, *static_cast<const DWORD *>(value), size});
    return S_OK;
}

// The system's "apps use light theme" value; nullopt removes it.
void setAppsUseLightTheme(std::optional<DWORD> light)
{
    const wchar_t *key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    if (light)
        RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &*light, sizeof(*light));
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
}

void titleBarCases()
{
    const wchar_t *key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    struct Case {
        const char *name;
        bool present;
        DWORD light;
        size_t expectedCalls;
        DWORD expectedDark;
    };
    const Case cases[] = {
        {"light theme off: dark title bar", true, 0, 1, 1},
        {"light theme on: light title bar", true, 1, 1, 0},
        {"any other value counts as light", true, 7, 1, 0},
        {"value absent: title bar left alone", false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        if (c.present)
            RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &c.light, sizeof(c.light));
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
        attributeCalls.clear();
        ApplyTitleBarTheme(nullptr, recordAttribute);
        check(c.name, attributeCalls.size(), c.expectedCalls);
        if (!attributeCalls.empty() && c.expectedCalls == 1) {
            check(c.name, attributeCalls[0].attribute, DWORD{20});
            check(c.name, attributeCalls[0].value, c.expectedDark);
            check(c.name, attributeCalls[0].size, DWORD{4});
        }
    }
    // A value of another type is not a theme choice.
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_SZ, L"0", 4);
    attributeCalls.clear();
    ApplyTitleBarTheme(nullptr, recordAttribute);
    check("text value: title bar left alone", attributeCalls.size(), size_t{0});
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
}

// The look the app chose, as the property on the window, decides over the system's choice.
void titleBarLookCases()
{
    HWND window = CreateWindowExW(0, L"STATIC", L"look", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    check("look window created", window != nullptr, true);
    if (!window)
        return;
    struct Case {
        const char *name;
        UINT_PTR look; // 0: no property
        std::optional<DWORD> light;
        size_t expectedCalls;
        DWORD expectedDark;
    };
    const Case cases[] = {
        {"dark chosen, system light: dark", 2, 1, 1, 1},
        {"dark chosen, system choice unreadable: dark", 2, std::nullopt, 1, 1},
        {"light chosen, system dark: light", 1, 0, 1, 0},
        {"light chosen, system choice unreadable: light", 1, std::nullopt, 1, 0},
        {"no choice, system dark: dark", 0, 0, 1, 1},
        {"no choice, system light: light", 0, 1, 1, 0},
        {"no choice, system choice unreadable: left alone", 0, std::nullopt, 0, 0},
        {"unknown choice counts as none", 3, 0, 1, 1},
    };
    for (const Case &c : cases) {
        setAppsUseLightTheme(c.light);
        if (c.look)
            SetPropW(window, kTitleBarLookProperty, reinterpret_cast<HANDLE>(c.look));
        else
            RemovePropW(window, kTitleBarLookProperty);
        attributeCalls.clear();
        ApplyTitleBarTheme(window, recordAttribute);
        check(c.name, attributeCalls.size(), c.expectedCalls);
        if (attributeCalls.size() == 1 && c.expectedCalls == 1) {
            check(c.name, attributeCalls[0].window == window, true);
            check(c.name, attributeCalls[0].attribute, DWORD{20});
            check(c.name, attributeCalls[0].value, c.expectedDark);
            check(c.name, attributeCalls[0].size, DWORD{4});
        }
    }
    setAppsUseLightTheme(std::nullopt);
    DestroyWindow(window);
}

// What the stand-in dwmapi.dll records of DwmSetWindowAttribute, into a file of this test's own.
class DwmRecord {
public:
    DwmRecord()
    {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        GetTempFileNameW(folder, L"dwm", 0, m_path);
        m_previous.resize(MAX_PATH);
        m_previous.resize(GetEnvironmentVariableW(L"SCRIVIO_STANDIN_RECORD", m_previous.data(), MAX_PATH));
        SetEnvironmentVariableW(L"SCRIVIO_STANDIN_RECORD", m_path);
        take();
    }
    ~DwmRecord()
    {
        SetEnvironmentVariableW(L"SCRIVIO_STANDIN_RECORD", m_previous.empty() ? nullptr : m_previous.c_str());
        DeleteFileW(m_path);
    }
    DwmRecord(const DwmRecord &) = delete;
    DwmRecord &operator=(const DwmRecord &) = delete;

    // The attribute lines recorded since the last call.
    std::vector<std::string> take()
    {
        std::string text;
        HANDLE file = CreateFileW(m_path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            char buffer[4096];
            DWORD read = 0;
            while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
                text.append(buffer, read);
            CloseHandle(file);
        }
        DeleteFileW(m_path);
        std::vector<std::string> lines;
        const std::string prefix = "dwm-attribute ";
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = text.substr(start, end - start);
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line.substr(prefix.size()));
        }
        return lines;
    }

private:
    wchar_t m_path[MAX_PATH] = {};
    std::wstring m_previous;
};

// Notes whether the app's look is still on the window when its last message arrives.
class LookAtTheEndWindow : public Win32Window {
public:
    bool lookAtTheEnd = false;

protected:
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept override
    {
        if (message == WM_NCDESTROY)
            lookAtTheEnd = GetPropW(hwnd, kTitleBarLookProperty) != nullptr;
        return Win32Window::HandleMessage(hwnd, message, wparam, lparam);
    }
};

// The app's half, given its view's native window inside a real host window: a choice shows at
// once, outlives the system's theme changing, and giving it up follows the system again.
void titleBarLookThroughAHostWindow()
{
    DwmRecord dwm;
    using Lines = std::vector<std::string>;
    OwnedWindow<LookAtTheEndWindow> host(new LookAtTheEndWindow);
    setAppsUseLightTheme(1);
    check("host window opens", host->OpenWindow(L"host", {10, 10}, {200, 100}), true);
    const HWND root = host->handle();
    HWND view = CreateWindowExW(0, L"STATIC", L"view", WS_CHILD, 0, 0, 50, 50, root, nullptr, nullptr, nullptr);
    check("view window created", view != nullptr, true);
    if (!root || !view)
        return;
    if (dwm.take() != Lines{"20 0"}) {
        check("the stand-in dwmapi.dll records the host's attribute (run under the Wine driver)", false, true);
        return;
    }
    const auto systemThemeChanged = [&] { SendMessageW(root, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0); };

    scrivio::setRootTitleBarLook(view, true);
    check("dark chosen: on the top-level window", reinterpret_cast<UINT_PTR>(GetPropW(root, kTitleBarLookProperty)),
          UINT_PTR{2});
    check("dark chosen: not on the view", GetPropW(view, kTitleBarLookProperty) == nullptr, true);
    check("dark chosen: applied at once", dwm.take(), Lines{"20 1"});
    systemThemeChanged();
    check("dark chosen: kept over a light system's theme change", dwm.take(), Lines{"20 1"});

    setAppsUseLightTheme(0);
    scrivio::setRootTitleBarLook(view, false);
    check("light chosen: applied at once", dwm.take(), Lines{"20 0"});
    systemThemeChanged();
    check("light chosen: kept over a dark system's theme change", dwm.take(), Lines{"20 0"});

    scrivio::setRootTitleBarLook(view, std::nullopt);
    check("system followed: the choice is gone", GetPropW(root, kTitleBarLookProperty) == nullptr, true);
    check("system followed: its dark applied at once", dwm.take(), Lines{"20 1"});
    setAppsUseLightTheme(1);
    systemThemeChanged();
    check("system followed: its change applies", dwm.take(), Lines{"20 0"});

    scrivio::setRootTitleBarLook(view, true);
    host->TearDown();
    check("the look is removed before the window is gone", host->lookAtTheEnd, false);
    setAppsUseLightTheme(std::nullopt);
}

bool classRegistered(const std::wstring &name)
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &info) != 0;
}

void windowClassLifetime()
{
    auto first = std::make_unique<Win32Window>();
    auto second = std::make_unique<Win32Window>();
    check("first window opens", first->OpenWindow(L"one", {10, 10}, {200, 100}), true);
    check("second window opens", second->OpenWindow(L"two", {30, 30}, {200, 100}), true);
    wchar_t className[128] = {};
    GetClassNameW(first->handle(), className, 128);
    const std::wstring name = className;
    check("class registered while windows live", classRegistered(name), true);

    // Closing a window does not take the class away from the other one.
    DestroyWindow(first->handle());
    check("closed window lets go of its handle", first->handle() == nullptr, true);
    check("class kept after a window closed", classRegistered(name), true);
    first.reset();
    check("class kept while a window object lives", classRegistered(name), true);
    second.reset();
    check("class unregistered with the last window object", classRegistered(name), false);

    // Opening again registers it again.
    Win32Window again;
    check("window opens after the class was unregistered", again.OpenWindow(L"again", {10, 10}, {200, 100}), true);
}

// A window with a teardown step of its own, as the program's window has for the engine's view.
class TeardownRecordingWindow : public Win32Window {
public:
    explicit TeardownRecordingWindow(std::vector<std::string> &events)
        : m_events(events)
    {
    }

protected:
    void BeforeTearDown() override
    {
        m_events.push_back(handle() ? "own teardown, native window there" : "own teardown, no native window");
        Win32Window::BeforeTearDown();
    }

private:
    std::vector<std::string> &m_events;
};

void ownTeardownRunsWhenAnOwnedWindowIsDeleted()
{
    std::vector<std::string> events;
    OwnedWindow<TeardownRecordingWindow> window(new TeardownRecordingWindow(events));
    check("recording window opens", window->OpenWindow(L"recording", {10, 10}, {200, 100}), true);
    events.clear();
    window.reset();
    check("deleting an owned window runs its own teardown while the native window is there",
          events.empty() ? std::string() : events.front(), std::string("own teardown, native window there"));
}

std::string resourceText(HMODULE module, LPCWSTR type, int id)
{
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!resource)
        return {};
    const char *data = static_cast<const char *>(LockResource(LoadResource(module, resource)));
    return data ? std::string(data, SizeofResource(module, resource)) : std::string();
}

size_t occurrences(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::wstring versionString(const std::vector<char> &block, const wchar_t *name)
{
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0)
        return {};
    return static_cast<const wchar_t *>(value);
}

void programResources(const wchar_t *program)
{
    HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    check("program loads as data", module != nullptr, true);
    if (!module)
        return;
    check("icon group 101", FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON) != nullptr, true);

    const std::string manifest = resourceText(module, RT_MANIFEST, 1);
    check("manifest: as invoker", occurrences(manifest, "level=\"asInvoker\""), size_t{1});
    check("manifest: no UI access", occurrences(manifest, "uiAccess=\"false\""), size_t{1});
    check("manifest: per-monitor v2", occurrences(manifest, ">PerMonitorV2<"), size_t{1});
    check("manifest: four supported systems", occurrences(manifest, "<supportedOS "), size_t{4});
    FreeLibrary(module);

    std::vector<char> block(GetFileVersionInfoSizeW(program, nullptr));
    check("version block present",
          !block.empty() && GetFileVersionInfoW(program, 0, static_cast<DWORD>(block.size()), block.data()), true);
    if (block.empty())
        return;
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed) {
        check("file version 1.2.3.123", std::vector<DWORD>{fixed->dwFileVersionMS, fixed->dwFileVersionLS},
              std::vector<DWORD>{MAKELONG(2, 1), MAKELONG(123, 3)});
        check("product version 1.2.3.123", std::vector<DWORD>{fixed->dwProductVersionMS, fixed->dwProductVersionLS},
              std::vector<DWORD>{MAKELONG(2, 1), MAKELONG(123, 3)});
    } else {
        check("fixed version info", false, true);
    }
    check("FileVersion", versionString(block, L"FileVersion"), std::wstring(L"1.2.3+123"));
    check("ProductVersion", versionString(block, L"ProductVersion"), std::wstring(L"1.2.3+123"));
    check("FileDescription", versionString(block, L"FileDescription"), std::wstring(L"Scrivio"));
    check("InternalName", versionString(block, L"InternalName"), std::wstring(L"Scrivio"));
    check("ProductName", versionString(block, L"ProductName"), std::wstring(L"Scrivio"));
    check("OriginalFilename", versionString(block, L"OriginalFilename"), std::wstring(L"Scrivio.exe"));
    check("CompanyName set", versionString(block, L"CompanyName").empty(), false);
    check("LegalCopyright set", versionString(block, L"LegalCopyright").empty(), false);
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fputs("usage: host_units SCRIVIO_EXE\n", stderr);
        return 2;
    }
    wideToUtf8Cases();
    argumentCases();
    redirectedHandleCases();
    titleBarCases();
    titleBarLookCases();
    titleBarLookThroughAHostWindow();
    windowClassLifetime();
    ownTeardownRunsWhenAnOwnedWindowIsDeleted();
    programResources(argv[1]);
    if (failures == 0)
        std::puts("host units: all passed");
    return failures == 0 ? 0 : 1;
}
