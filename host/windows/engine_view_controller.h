// Owning C++ wrappers over the engine's C API handles, as the host window uses them.
#pragma once

#include "engine_project.h"

#include <scrivio_engine.h>

#include <memory>
#include <optional>

// An engine and its messenger. Destroys the engine unless a view controller took it over.
class EngineInstance {
public:
    explicit EngineInstance(const EngineProject &project);
    ~EngineInstance();
    EngineInstance(const EngineInstance &) = delete;
    EngineInstance &operator=(const EngineInstance &) = delete;

    bool isValid() const { return m_engine != nullptr; }
    ScrivioEngineRef engine() const { return m_engine; }
    ScrivioMessengerRef messenger() const { return m_messenger; }
    void ReloadSystemFonts();
    void SetNextFrameCallback(ScrivioNextFrameCallback callback, void *userData);
    // Hands the engine to a view controller: this object no longer destroys it.
    ScrivioEngineRef RelinquishEngine();

private:
    ScrivioEngineRef m_engine = nullptr;
    ScrivioMessengerRef m_messenger = nullptr;
    bool m_ownsEngine = true;
};

// The engine's view of a size in physical pixels; destroying it shuts down view and engine.
class EngineViewController {
public:
    EngineViewController(int width, int height, const EngineProject &project);
    ~EngineViewController();
    EngineViewController(const EngineViewController &) = delete;
    EngineViewController &operator=(const EngineViewController &) = delete;

    // Null when the engine could not be created.
    EngineInstance *engine() const { return m_engine.get(); }
    // Null when the view could not be created.
    ScrivioViewRef view() const { return m_view; }
    HWND viewWindow() const;
    void ForceRedraw();
    // The engine's answer for a top-level window message it handled, nothing otherwise.
    std::optional<LRESULT> HandleTopLevelWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

private:
    std::unique_ptr<EngineInstance> m_engine;
    ScrivioViewControllerRef m_controller = nullptr;
    ScrivioViewRef m_view = nullptr;
};
