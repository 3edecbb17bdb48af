#ifndef SCRIVIO_TTS_PLUGIN_H
#define SCRIVIO_TTS_PLUGIN_H

#include "scrivio_engine.h"
#include "scrivio_tts_plugin_export.h"

#define SCRIVIO_TTS_PLUGIN_NAME "TextToSpeechWindows"

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the text-to-speech service: QTextToSpeech (SAPI or WinRT) on Windows,
 * speech-dispatcher on Linux. */
SCRIVIO_TTS_PLUGIN_API void TextToSpeechWindowsRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif /* SCRIVIO_TTS_PLUGIN_H */
