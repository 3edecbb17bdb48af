#include "win32_window.h"

#include "resources/resource.h"
#include "title_bar_theme.h"
#include "window_fit.h"

#include <scrivio_engine.h>

namespace {

constexpr const wchar_t kWindowClassName[] = L"SCRIVIO_HOST_WINDOW";

// Windows alive in this process; the window class is unregistered when none is left.
int liveWindowCount = 0;

// Registers the window class on first use and remembers that it did.
class WindowClassRegistrar {
public:
    static WindowClassRegistrar &instance()
    {
        static WindowClassRegistrar registrar;
        return registrar;
    }

    const wchar_t *windowClass()
    {
        if (!m_registered) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = Win32Window::WindowProcedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.lpszClassName = kWindowClassName;
            // A failure shows as a window that cannot be created.
            RegisterClassW(&windowClass);
            m_registered = true;
        }
        return kWindowClassName;
    }

    void unregisterWindowClass()
    {
        UnregisterClassW(kWindowClassName, nullptr);
        m_registered = false;
    }

private:
    bool m_registered = false;
};

int scaled(int logical, double scale)
{
    return static_cast<int>(logical * scale);
}

// The work area of a monitor (the screen less the task bar), in physical pixels; empty when
// it cannot be read, which leaves the window as wanted.
WindowRect workAreaOf(HMONITOR monitor)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info))
        return {};
    const RECT &work = info.rcWork;
    return {work.left, work.top, work.right - work.left, work.bottom - work.top};
}

// Lets Windows scale the title bar and borders with the DPI (Windows 10 1607 and later
// only, hence the lookup at run time).
void enableNonClientDpiScaling(HWND hwnd)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI *)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(hwnd);
    FreeLibrary(user32);
}

} // namespace

Win32Window::Win32Window()
{
    ++liveWindowCount;
}

Win32Window::~Win32Window()
{
    if (m_handle) {
        // Not torn down by its owner: the messages of its end go to the default procedure.
        SetWindowLongPtrW(m_handle, GWLP_USERDATA, 0);
        DestroyWindow(m_handle);
    }
    if (--liveWindowCount == 0)
        WindowClassRegistrar::instance().unregisterWindowClass();
}

bool Win32Window::OpenWindow(const std::wstring &title, const Point &origin, const Size &size)
{
    TearDown();
    const wchar_t *windowClass = WindowClassRegistrar::instance().windowClass();

    // The engine reads the monitor's DPI the way its view renders with it.
    const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    m_dpi = ScrivioDesktopGetDpiForMonitor(monitor);
    const double scale = m_dpi / 96.0;
    const WindowRect wanted{scaled(origin.x, scale), scaled(origin.y, scale), scaled(size.width, scale),
                            scaled(size.height, scale)};
    // The window's size includes its frame: no allowance for one.
    const WindowRect placed =
        FitWindow(wanted, workAreaOf(monitor), {scaled(kMinimumSize.width, scale), scaled(kMinimumSize.height, scale)});

    HWND window = CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, placed.x, placed.y, placed.width,
                                  placed.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplyTitleBarTheme(window);
    return AfterOpen();
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto *creation = reinterpret_cast<CREATESTRUCTW *>(lparam);
        auto *window = static_cast<Win32Window *>(creation->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        enableNonClientDpiScaling(hwnd);
        window->m_handle = hwnd;
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    // The app may have left its title bar choice on the window, and a window's properties must go
    // before it does. WM_NCDESTROY comes last, also to a window whose object has let go of it.
    if (message == WM_NCDESTROY)
        ForgetTitleBarLook(hwnd);
    if (auto *window = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
        return window->HandleMessage(hwnd, message, wparam, lparam);
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        m_handle = nullptr;
        TearDown();
        if (m_quitOnClose)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        m_dpi = LOWORD(wparam);
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_GETMINMAXINFO: {
        const double scale = m_dpi / 96.0;
        auto *limits = reinterpret_cast<MINMAXINFO *>(lparam);
        limits->ptMinTrackSize = {scaled(kMinimumSize.width, scale), scaled(kMinimumSize.height, scale)};
        return 0;
    }
    case WM_SIZE: {
        const RECT bounds = ClientBounds();
        if (m_childContent)
            MoveWindow(m_childContent, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                       TRUE);
        return 0;
    }
    case WM_ACTIVATE:
        if (m_childContent)
            SetFocus(m_childContent);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(hwnd);
        return 0;
    }
    // The window's own handle, also for the messages that follow WM_DESTROY (WM_NCDESTROY),
    // so their default processing still applies to this window.
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

bool Win32Window::AfterOpen()
{
    return true;
}

void Win32Window::BeforeTearDown()
{
}

void Win32Window::TearDown()
{
    BeforeTearDown();
    if (m_handle) {
        DestroyWindow(m_handle);
        m_handle = nullptr;
    }
}

void Win32Window::AttachContent(HWND content)
{
    m_childContent = content;
    SetParent(content, m_handle);
    const RECT bounds = ClientBounds();
    MoveWindow(content, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
    SetFocus(m_childContent);
}

RECT Win32Window::ClientBounds() const
{
    RECT bounds{};
    GetClientRect(m_handle, &bounds);
    return bounds;
}

bool Win32Window::ShowNormal()
{
    return ShowWindow(m_handle, SW_SHOWNORMAL) != 0;
}
