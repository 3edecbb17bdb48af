#include "ble_plugin.h"

#include "qt_ble_central.h"
#include "scrivio/plugin_registrar.h"

extern "C" void BluetoothLeWindowsRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar)
{
    if (auto *plugin = scrivio::PluginRegistrar::fromHandle(registrar))
        plugin->registry().add<scrivio::platform::BleCentral>(std::make_shared<scrivio::QtBleCentral>());
}
