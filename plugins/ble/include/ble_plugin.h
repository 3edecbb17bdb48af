#ifndef SCRIVIO_BLE_PLUGIN_H
#define SCRIVIO_BLE_PLUGIN_H

#include "scrivio_ble_plugin_export.h"
#include "scrivio_engine.h"

#define SCRIVIO_BLE_PLUGIN_NAME "BluetoothLeWindows"

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the Bluetooth LE central service: scanning for, connecting to and talking with
 * peripherals through the system's Bluetooth stack. */
SCRIVIO_BLE_PLUGIN_API void BluetoothLeWindowsRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif /* SCRIVIO_BLE_PLUGIN_H */
