#include "view_controller.h"

#include "engine_view.h"

#include <QTimer>

namespace scrivio {

std::unique_ptr<ViewController> ViewController::create(QSize physicalSize, std::unique_ptr<Engine> engine)
{
    if (!engine || physicalSize.isEmpty())
        return nullptr;
    std::unique_ptr<ViewController> controller(new ViewController);
    controller->m_view = new EngineView(*engine, physicalSize);
    engine->attachView(controller->m_view);
    controller->m_engine = std::move(engine);

    // The app starts from the event loop, after the host has registered the native plug-ins.
    Engine *started = controller->m_engine.get();
    QTimer::singleShot(0, controller->m_view, [started] { started->startApp(); });
    return controller;
}

ViewController::~ViewController()
{
    m_engine.reset();
}

void ViewController::forceRedraw()
{
    // Queued behind the app's start, so the first frame shows the app.
    QTimer::singleShot(0, m_view, [view = m_view] { view->renderFrame(); });
}

} // namespace scrivio
