// The program's window: embeds the engine's view and shows itself once the first frame is drawn.
#pragma once

#include "engine_project.h"
#include "engine_view_controller.h"
#include "win32_window.h"

#include <memory>

class HostWindow : public Win32Window {
public:
    explicit HostWindow(const EngineProject &project);
    ~HostWindow() override;

protected:
    bool AfterOpen() override;
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    void BeforeTearDown() override;

private:
    EngineProject m_project;
    std::unique_ptr<EngineViewController> m_viewController;
};
