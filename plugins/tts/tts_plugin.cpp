/*
 * Adds one text-to-speech engine to the plugin's registry, chosen at build time: Qt's on Windows,
 * speech-dispatcher's where SCRIVIO_TTS_SPEECHD is defined, and none otherwise or when the handle
 * yields no plugin.
 */
#include "tts_plugin.h"

#include "scrivio/plugin_registrar.h"

#if defined(Q_OS_WIN)
#include "qt_text_to_speech.h"
#elif defined(SCRIVIO_TTS_SPEECHD)
#include "speech_dispatcher_tts.h"
#endif

extern "C" void TextToSpeechWindowsRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar)
{
    auto *plugin = scrivio::PluginRegistrar::fromHandle(registrar);
    if (!plugin)
        return;
#if defined(Q_OS_WIN)
    plugin->registry().add<scrivio::platform::TextToSpeech>(std::make_shared<scrivio::QtTextToSpeechEngine>());
#elif defined(SCRIVIO_TTS_SPEECHD)
    plugin->registry().add<scrivio::platform::TextToSpeech>(std::make_shared<scrivio::SpeechDispatcherTts>());
#endif
}
