#pragma once

#include "engine.h"

#include <memory>

namespace scrivio {

class EngineView;

// A view of the app and the engine it took over; destroying it shuts both down.
class ViewController {
public:
    static std::unique_ptr<ViewController> create(QSize physicalSize, std::unique_ptr<Engine> engine);
    ~ViewController();

    Engine *engine() const { return m_engine.get(); }
    EngineView *view() const { return m_view; }
    void forceRedraw();

private:
    ViewController() = default;

    std::unique_ptr<Engine> m_engine;
    EngineView *m_view = nullptr;
};

} // namespace scrivio
