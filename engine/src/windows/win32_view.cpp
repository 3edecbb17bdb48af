// The engine's Windows-only part: the view as a native child window of the host's window.
#include "scrivio_engine.h"

#include "../engine_view.h"
#include "../view_controller.h"

#include <QTimer>

#include <shellscalingapi.h>

extern "C" {

HWND ScrivioViewGetHWND(ScrivioViewRef view)
{
    auto *widget = reinterpret_cast<scrivio::EngineView *>(view);
    if (!widget)
        return nullptr;
    // A borderless native window that the host makes its child (SetParent): styled as a
    // child window, as SetParent expects of a window that leaves the desktop.
    widget->setWindowFlag(Qt::FramelessWindowHint);
    const HWND hwnd = reinterpret_cast<HWND>(widget->winId());
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    SetWindowLongPtrW(hwnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
    // Shown from the event loop, once the host has adopted it, and before the forced
    // redraw that follows: the first frame is then painted into the (still hidden) host.
    QTimer::singleShot(0, widget, [widget] { widget->show(); });
    return hwnd;
}

bool ScrivioViewControllerHandleTopLevelWindowProc(ScrivioViewControllerRef, HWND, UINT, WPARAM, LPARAM, LRESULT *)
{
    // Qt receives the view's own messages through its child window; the host's top-level
    // messages need no engine handling.
    return false;
}

UINT ScrivioDesktopGetDpiForMonitor(HMONITOR monitor)
{
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return 96;
    return dpiX;
}

} // extern "C"
