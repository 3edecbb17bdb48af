// The engine's Windows-only part: the view as a native child window of the host's window.
#include "scrivio_engine.h"

#include "../engine_view.h"
#include "../view_controller.h"

#include <shellscalingapi.h>

extern "C" {

HWND ScrivioViewGetHWND(ScrivioViewRef view)
{
    auto *widget = reinterpret_cast<scrivio::EngineView *>(view);
    if (!widget)
        return nullptr;
    widget->setWindowFlag(Qt::FramelessWindowHint);
    return reinterpret_cast<HWND>(widget->winId());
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
