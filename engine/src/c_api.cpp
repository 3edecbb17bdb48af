// The C API over the engine's C++ objects: handles are the objects' addresses.
#include "scrivio_engine.h"

#include "engine.h"
#include "engine_view.h"
#include "view_controller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <iostream>

using scrivio::Engine;
using scrivio::EngineView;
using scrivio::ViewController;

namespace {

Engine *toEngine(ScrivioEngineRef ref)
{
    return reinterpret_cast<Engine *>(ref);
}
ScrivioEngineRef toRef(Engine *engine)
{
    return reinterpret_cast<ScrivioEngineRef>(engine);
}
ViewController *toController(ScrivioViewControllerRef ref)
{
    return reinterpret_cast<ViewController *>(ref);
}
EngineView *toView(ScrivioViewRef ref)
{
    return reinterpret_cast<EngineView *>(ref);
}

} // namespace

extern "C" {

ScrivioEngineRef ScrivioEngineCreate(const ScrivioEngineProperties *properties)
{
    if (!properties)
        return nullptr;
    return toRef(Engine::create(*properties).release());
}

bool ScrivioEngineDestroy(ScrivioEngineRef engine)
{
    delete toEngine(engine);
    return engine != nullptr;
}

ScrivioMessengerRef ScrivioEngineGetMessenger(ScrivioEngineRef engine)
{
    if (!engine)
        return nullptr;
    return reinterpret_cast<ScrivioMessengerRef>(&scrivio::ServiceRegistry::instance());
}

ScrivioPluginRegistrarRef ScrivioEngineGetPluginRegistrar(ScrivioEngineRef engine, const char *plugin_name)
{
    if (!engine || !plugin_name)
        return nullptr;
    return toEngine(engine)->registrar(QString::fromUtf8(plugin_name))->handle();
}

void ScrivioEngineReloadSystemFonts(ScrivioEngineRef engine)
{
    if (!engine)
        return;
    // Qt has no public call to enumerate the system's fonts again; announcing a font change
    // makes every widget resolve its font anew and redraw.
    QEvent fontChange(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &fontChange);
    if (EngineView *view = toEngine(engine)->view())
        view->update();
}

void ScrivioEngineSetNextFrameCallback(ScrivioEngineRef engine, ScrivioNextFrameCallback callback, void *user_data)
{
    if (engine)
        toEngine(engine)->setNextFrameCallback(callback, user_data);
}

void ScrivioEngineResyncOutputStreams(void)
{
    std::ios::sync_with_stdio(true);
    std::clearerr(stdout);
    std::clearerr(stderr);
}

ScrivioViewControllerRef ScrivioViewControllerCreate(int width, int height, ScrivioEngineRef engine)
{
    std::unique_ptr<Engine> owned(toEngine(engine));
    return reinterpret_cast<ScrivioViewControllerRef>(
        ViewController::create(QSize(width, height), std::move(owned)).release());
}

void ScrivioViewControllerDestroy(ScrivioViewControllerRef controller)
{
    delete toController(controller);
}

ScrivioEngineRef ScrivioViewControllerGetEngine(ScrivioViewControllerRef controller)
{
    return controller ? toRef(toController(controller)->engine()) : nullptr;
}

ScrivioViewRef ScrivioViewControllerGetView(ScrivioViewControllerRef controller)
{
    return controller ? reinterpret_cast<ScrivioViewRef>(toController(controller)->view()) : nullptr;
}

void ScrivioViewControllerForceRedraw(ScrivioViewControllerRef controller)
{
    if (controller)
        toController(controller)->forceRedraw();
}

bool ScrivioViewEmbedInNativeWindow(ScrivioViewRef view, uintptr_t native_parent)
{
    return view && toView(view)->embedIn(static_cast<WId>(native_parent));
}

#ifndef _WIN32
uintptr_t ScrivioViewGetNativeWindow(ScrivioViewRef view)
{
    return view ? static_cast<uintptr_t>(toView(view)->winId()) : 0;
}

unsigned ScrivioDesktopGetPrimaryScreenDpi(void)
{
    const QScreen *screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? static_cast<unsigned>(96 * screen->devicePixelRatio()) : 96;
}

bool ScrivioDesktopGetPrimaryScreenWorkArea(int *x, int *y, int *width, int *height)
{
    const QScreen *screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen || !x || !y || !width || !height)
        return false;
    const QRect area = screen->availableGeometry();
    *x = area.x();
    *y = area.y();
    *width = area.width();
    *height = area.height();
    return true;
}

void ScrivioViewSetMinimumSize(ScrivioViewRef view, int width, int height)
{
    if (view)
        toView(view)->setMinimumSize(width, height);
}

void ScrivioViewSetTopLevel(ScrivioViewRef view, const char *title_utf8, int x, int y)
{
    if (!view)
        return;
    toView(view)->setWindowTitle(QString::fromUtf8(title_utf8 ? title_utf8 : ""));
    toView(view)->move(x, y);
}

void ScrivioViewShow(ScrivioViewRef view)
{
    if (view)
        toView(view)->show();
}

int ScrivioEngineRunEventLoop(ScrivioEngineRef engine)
{
    if (!engine)
        return 1;
    return QApplication::exec();
}
#endif

} // extern "C"
