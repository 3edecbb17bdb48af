/*
 * Adds a QtUrlLauncher to the plugin's registry as its UrlLauncher, or does nothing when the
 * handle yields no plugin.
 */
#include "url_launcher_plugin.h"

#include "qt_url_launcher.h"
#include "scrivio/plugin_registrar.h"

extern "C" void UrlLauncherWindowsRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar)
{
    if (auto *plugin = scrivio::PluginRegistrar::fromHandle(registrar))
        plugin->registry().add<scrivio::platform::UrlLauncher>(std::make_shared<scrivio::QtUrlLauncher>());
}
