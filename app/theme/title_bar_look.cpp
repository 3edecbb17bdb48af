/*
 * Hands the window's native handle to the Win32 half; winId() creates that handle if there is
 * none.
 */
#include "title_bar_look.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include "title_bar_look_win32.h"
#endif

namespace scrivio {

void setTitleBarLook(QWidget *window, std::optional<bool> dark)
{
#ifdef Q_OS_WIN
    if (window)
        setRootTitleBarLook(reinterpret_cast<HWND>(window->winId()), dark);
#else
    Q_UNUSED(window);
    Q_UNUSED(dark);
#endif
}

} // namespace scrivio
