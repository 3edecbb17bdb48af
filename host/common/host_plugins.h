#pragma once

#include "permission_plugin.h"
#include "scrivio_engine.h"
#include "text_injector_plugin.h"
#include "tts_plugin.h"
#include "url_launcher_plugin.h"

// A plug-in's registration function, as every plug-in exports one.
using RegisterPlugin = void (*)(ScrivioPluginRegistrarRef registrar);

// Registers the plug-ins of a host with the engine, in this order: speech, permissions, the pen's
// Bluetooth LE central (registerCentral, under centralName), links, typing into other programs.
// The central is the host's choice: the system's Bluetooth stack or a simulated pen. Inline, so
// that a host links the plug-ins it registers and no other.
inline void RegisterHostPlugins(ScrivioEngineRef engine, RegisterPlugin registerCentral, const char *centralName)
{
    TextToSpeechWindowsRegisterWithRegistrar(ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_TTS_PLUGIN_NAME));
    PermissionHandlerWindowsRegisterWithRegistrar(
        ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_PERMISSION_PLUGIN_NAME));
    registerCentral(ScrivioEngineGetPluginRegistrar(engine, centralName));
    UrlLauncherWindowsRegisterWithRegistrar(ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_URL_LAUNCHER_PLUGIN_NAME));
    TextInjectorWindowsRegisterWithRegistrar(
        ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_TEXT_INJECTOR_PLUGIN_NAME));
}
