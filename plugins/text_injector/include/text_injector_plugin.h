#ifndef SCRIVIO_TEXT_INJECTOR_PLUGIN_H
#define SCRIVIO_TEXT_INJECTOR_PLUGIN_H

#include "scrivio_engine.h"
#include "scrivio_text_injector_plugin_export.h"

#define SCRIVIO_TEXT_INJECTOR_PLUGIN_NAME "TextInjectorWindows"

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the service that types text into the window of another program that has the
 * keyboard focus. */
SCRIVIO_TEXT_INJECTOR_PLUGIN_API void TextInjectorWindowsRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif /* SCRIVIO_TEXT_INJECTOR_PLUGIN_H */
