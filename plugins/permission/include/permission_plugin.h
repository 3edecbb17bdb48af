#ifndef SCRIVIO_PERMISSION_PLUGIN_H
#define SCRIVIO_PERMISSION_PLUGIN_H

#include "scrivio_engine.h"
#include "scrivio_permission_plugin_export.h"

#define SCRIVIO_PERMISSION_PLUGIN_NAME "PermissionHandlerWindows"

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the runtime permission service (location and Bluetooth). */
SCRIVIO_PERMISSION_PLUGIN_API void PermissionHandlerWindowsRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif /* SCRIVIO_PERMISSION_PLUGIN_H */
