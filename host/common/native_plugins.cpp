#include "native_plugins.h"

#include "ble_plugin.h"
#include "permission_plugin.h"
#include "text_injector_plugin.h"
#include "tts_plugin.h"
#include "url_launcher_plugin.h"

void RegisterNativePlugins(ScrivioEngineRef engine)
{
    TextToSpeechWindowsRegisterWithRegistrar(ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_TTS_PLUGIN_NAME));
    PermissionHandlerWindowsRegisterWithRegistrar(
        ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_PERMISSION_PLUGIN_NAME));
    BluetoothLeWindowsRegisterWithRegistrar(ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_BLE_PLUGIN_NAME));
    UrlLauncherWindowsRegisterWithRegistrar(ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_URL_LAUNCHER_PLUGIN_NAME));
    TextInjectorWindowsRegisterWithRegistrar(
        ScrivioEngineGetPluginRegistrar(engine, SCRIVIO_TEXT_INJECTOR_PLUGIN_NAME));
}
