#pragma once

#include "scrivio/plugin_registrar.h"
#include "scrivio_engine.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>

#include <map>
#include <memory>

namespace scrivio {

class EngineView;

// One running app: the UI toolkit's application object, the loaded app library and the
// registrars of the native plug-ins. Created by ScrivioEngineCreate.
class Engine {
public:
    static std::unique_ptr<Engine> create(const ScrivioEngineProperties &properties);
    ~Engine();

    // The engine whose app is running in this process, if any.
    static Engine *current();

    PluginRegistrar *registrar(const QString &pluginName);
    const QStringList &entrypointArguments() const { return m_arguments; }

    void attachView(EngineView *view);
    EngineView *view() const { return m_view; }

    // Runs the app library's entry point (once).
    void startApp();
    void setRoot(std::unique_ptr<QWidget> root);

    // Ends the run from the event loop; the view is not shown any more.
    void quit(int exitCode);

    void setNextFrameCallback(ScrivioNextFrameCallback callback, void *userData);
    // Called by the view after each rendered frame.
    void frameRendered();

private:
    Engine() = default;

    std::unique_ptr<QApplication> m_ownedApplication;
    ScrivioAppEntrypoint m_entrypoint = nullptr;
    bool m_appStarted = false;
    bool m_quitting = false;
    QStringList m_arguments;
    std::map<QString, std::unique_ptr<PluginRegistrar>> m_registrars;
    QPointer<EngineView> m_view;
    ScrivioNextFrameCallback m_nextFrameCallback = nullptr;
    void *m_nextFrameUserData = nullptr;
};

} // namespace scrivio
