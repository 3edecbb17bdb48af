// A top-level Win32 window of the host's own class: scaled to its monitor's DPI, its title
// bar following the system's light or dark theme, its messages handed to the object.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    // Expects TearDown to have run (OwnedWindow sees to it). A native window still there
    // goes without calling back into the object: its overrides are gone by now.
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Never smaller than this, in logical pixels: the size at which every control of the app
    // can still be reached. Scaled to the window's DPI.
    static constexpr Size kMinimumSize{400, 300};

    // Creates the native window, hidden, at origin and size given in logical (96 DPI)
    // pixels and scaled to the DPI of the monitor holding the origin; where that monitor's
    // work area cannot hold it, shrunk to fit inside (keeping its aspect, not below the
    // minimum size). False when the window or what AfterOpen sets up cannot be created.
    bool OpenWindow(const std::wstring &title, const Point &origin, const Size &size);
    // Runs BeforeTearDown, then destroys the native window, if any. For the overrides to run,
    // the owner calls it while the whole object still stands, before deleting it.
    void TearDown();
    // Makes content a child filling the client area and gives it the keyboard focus.
    void AttachContent(HWND content);
    RECT ClientBounds() const;
    bool ShowNormal();
    // When set, destroying the window ends the message loop (WM_QUIT with exit code 0).
    void QuitWhenClosed(bool quitWhenClosed) { m_quitOnClose = quitWhenClosed; }
    HWND handle() const { return m_handle; }

    static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

protected:
    virtual LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    // Called once the native window exists; false makes OpenWindow fail.
    virtual bool AfterOpen();
    // Called before the native window goes away.
    virtual void BeforeTearDown();

private:
    bool m_quitOnClose = false;
    // Of the monitor the window opened on, then as WM_DPICHANGED reports it.
    UINT m_dpi = 96;
    HWND m_handle = nullptr;
    HWND m_childContent = nullptr;
};

// Deletes a window object after tearing it down, while every override of BeforeTearDown is
// still there to run.
struct TearDownAndDelete {
    void operator()(Win32Window *window) const
    {
        window->TearDown();
        delete window;
    }
};

template<class Window>
using OwnedWindow = std::unique_ptr<Window, TearDownAndDelete>;
