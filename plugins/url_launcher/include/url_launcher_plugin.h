#ifndef SCRIVIO_URL_LAUNCHER_PLUGIN_H
#define SCRIVIO_URL_LAUNCHER_PLUGIN_H

#include "scrivio_engine.h"
#include "scrivio_url_launcher_plugin_export.h"

#define SCRIVIO_URL_LAUNCHER_PLUGIN_NAME "UrlLauncherWindows"

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the URL launcher service: web addresses and local files opened with the
 * system's default application. */
SCRIVIO_URL_LAUNCHER_PLUGIN_API void UrlLauncherWindowsRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif /* SCRIVIO_URL_LAUNCHER_PLUGIN_H */
