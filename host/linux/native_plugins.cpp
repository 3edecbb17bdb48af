#include "native_plugins.h"

#include "url_launcher_plugin.h"

void RegisterNativePlugins(ScrivioEngineRef engine)
{
    UrlLauncherWindowsRegisterWithRegistrar(
        ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_URL_LAUNCHER_PLUGIN_NAME));
}
