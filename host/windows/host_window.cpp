#include "host_window.h"

#include "native_plugins.h"

HostWindow::HostWindow(const EngineProject &project)
    : m_project(project)
{
}

HostWindow::~HostWindow() = default;

bool HostWindow::AfterOpen()
{
    if (!Win32Window::AfterOpen())
        return false;

    const RECT bounds = ClientBounds();
    m_viewController =
        std::make_unique<EngineViewController>(bounds.right - bounds.left, bounds.bottom - bounds.top, m_project);
    if (!m_viewController->engine() || !m_viewController->view())
        return false;

    RegisterNativePlugins(m_viewController->engine()->engine());
    AttachContent(m_viewController->viewWindow());
    // Stay hidden until there is something to see.
    m_viewController->engine()->SetNextFrameCallback(
        [](void *window) { static_cast<HostWindow *>(window)->ShowNormal(); }, this);
    m_viewController->ForceRedraw();
    return true;
}

LRESULT HostWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (m_viewController) {
        if (const auto result = m_viewController->HandleTopLevelWindowProc(hwnd, message, wparam, lparam))
            return *result;
    }
    if (message == WM_FONTCHANGE && m_viewController && m_viewController->engine())
        m_viewController->engine()->ReloadSystemFonts();
    if (message == WM_ENDSESSION && wparam) {
        // The session ends (log off, shut down): Windows may end the process once this returns,
        // so the app goes now, saving what is pending; the message loop then ends with 0.
        TearDown();
        return 0;
    }
    return Win32Window::HandleMessage(hwnd, message, wparam, lparam);
}

void HostWindow::BeforeTearDown()
{
    {
        // Out of the field before it goes: messages sent while the view is destroyed find
        // no view controller to offer them to.
        const auto viewController = std::move(m_viewController);
    }
    Win32Window::BeforeTearDown();
}
