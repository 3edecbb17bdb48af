#include "engine_view_controller.h"

#include <iostream>

EngineInstance::EngineInstance(const EngineProject &project)
{
    std::vector<const char *> arguments;
    arguments.reserve(project.entrypointArguments.size());
    for (const std::string &argument : project.entrypointArguments)
        arguments.push_back(argument.c_str());

    ScrivioEngineProperties properties{};
    properties.assets_path = project.assetsPath.c_str();
    properties.icu_data_path = project.icuDataPath.c_str();
    properties.app_library_path = project.appLibraryPath.c_str();
    properties.entrypoint = project.entrypoint.c_str();
    properties.entrypoint_argc = static_cast<int>(arguments.size());
    properties.entrypoint_argv = arguments.empty() ? nullptr : arguments.data();

    m_engine = ScrivioEngineCreate(&properties);
    if (m_engine)
        m_messenger = ScrivioEngineGetMessenger(m_engine);
}

EngineInstance::~EngineInstance()
{
    if (m_engine && m_ownsEngine)
        ScrivioEngineDestroy(m_engine);
}

void EngineInstance::ReloadSystemFonts()
{
    ScrivioEngineReloadSystemFonts(m_engine);
}

void EngineInstance::SetNextFrameCallback(ScrivioNextFrameCallback callback, void *userData)
{
    ScrivioEngineSetNextFrameCallback(m_engine, callback, userData);
}

ScrivioEngineRef EngineInstance::RelinquishEngine()
{
    m_ownsEngine = false;
    return m_engine;
}

EngineViewController::EngineViewController(int width, int height, const EngineProject &project)
    : m_engine(std::make_unique<EngineInstance>(project))
{
    if (!m_engine->isValid()) {
        m_engine.reset();
    } else {
        m_controller = ScrivioViewControllerCreate(width, height, m_engine->RelinquishEngine());
    }
    if (!m_controller) {
        std::cerr << "Failed to create view controller." << std::endl;
        return;
    }
    m_view = ScrivioViewControllerGetView(m_controller);
}

EngineViewController::~EngineViewController()
{
    if (m_controller)
        ScrivioViewControllerDestroy(m_controller);
}

HWND EngineViewController::viewWindow() const
{
    return m_view ? ScrivioViewGetHWND(m_view) : nullptr;
}

void EngineViewController::ForceRedraw()
{
    if (m_controller)
        ScrivioViewControllerForceRedraw(m_controller);
}

std::optional<LRESULT> EngineViewController::HandleTopLevelWindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                                                      LPARAM lparam)
{
    LRESULT result = 0;
    if (m_controller
        && ScrivioViewControllerHandleTopLevelWindowProc(m_controller, hwnd, message, wparam, lparam, &result))
        return result;
    return std::nullopt;
}
