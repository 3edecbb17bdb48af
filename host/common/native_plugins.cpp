#include "native_plugins.h"

#include "ble_plugin.h"
#include "host_plugins.h"

void RegisterNativePlugins(ScrivioEngineRef engine)
{
    RegisterHostPlugins(engine, BluetoothLeWindowsRegisterWithRegistrar, SCRIVIO_BLE_PLUGIN_NAME);
}
