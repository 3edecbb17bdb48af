// The engine's Windows-only part: the view as a native child window of the host's window.
#include "scrivio_engine.h"

#include "../engine_view.h"
#include "../view_controller.h"

#include <QTimer>
#include <QWindow>

#include <shellscalingapi.h>

namespace {

// Once the host has made the view's window its child (SetParent), the view is embedded in
// that parent in Qt's terms too, so Qt knows the parent, its screen and its scale.
void embedInHostParent(scrivio::EngineView *view)
{
    const auto hwnd = reinterpret_cast<HWND>(view->internalWinId());
    if (!hwnd || view->nativeParent())
        return;
    const HWND parent = GetAncestor(hwnd, GA_PARENT);
    if (parent && parent != GetDesktopWindow())
        view->embedIn(reinterpret_cast<WId>(parent));
}

} // namespace

namespace scrivio {

void makeOwnedByNativeParent(QWindow *window, WId nativeParent)
{
    // Qt gives a window no owner for a foreign transient parent, and sets the owner anew as it
    // shows the window: the host's window becomes the owner right after, so the dialog stays
    // above it and is minimised with it.
    if (window->type() != Qt::Dialog && window->type() != Qt::Window)
        return; // popups and tooltips stay on top without an owner
    QTimer::singleShot(0, window, [window, nativeParent] {
        if (const auto hwnd = reinterpret_cast<HWND>(window->winId()); window->isVisible())
            SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, static_cast<LONG_PTR>(nativeParent));
    });
}

} // namespace scrivio

extern "C" {

HWND ScrivioViewGetHWND(ScrivioViewRef view)
{
    auto *widget = reinterpret_cast<scrivio::EngineView *>(view);
    if (!widget)
        return nullptr;
    // A borderless native window that the host makes its child (SetParent): styled as a
    // child window, as SetParent expects of a window that leaves the desktop.
    widget->prepareForNativeParent();
    const auto hwnd = reinterpret_cast<HWND>(widget->winId());
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    SetWindowLongPtrW(hwnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
    // Embedded and shown from the event loop, once the host has adopted it, and before the
    // forced redraw that follows: the first frame is then painted into the (still hidden) host.
    QTimer::singleShot(0, widget, [widget] {
        embedInHostParent(widget);
        widget->show();
    });
    return hwnd;
}

bool ScrivioViewControllerHandleTopLevelWindowProc(ScrivioViewControllerRef controller, HWND, UINT, WPARAM, LPARAM,
                                                   LRESULT *)
{
    // A host that adopts the view later than the first turn of the event loop has it
    // embedded with its next top-level message. Qt receives the view's own messages through
    // its child window; the host's top-level messages need no further engine handling.
    if (controller) {
        if (scrivio::EngineView *view = reinterpret_cast<scrivio::ViewController *>(controller)->view())
            embedInHostParent(view);
    }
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
