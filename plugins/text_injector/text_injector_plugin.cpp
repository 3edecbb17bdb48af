#include "text_injector_plugin.h"

#include "scrivio/plugin_registrar.h"

#if defined(Q_OS_WIN)
#include "windows/windows_text_injector.h"
#else
#include "xdo_text_injector.h"
#endif

extern "C" void TextInjectorWindowsRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar)
{
    auto *plugin = scrivio::PluginRegistrar::fromHandle(registrar);
    if (!plugin)
        return;
#if defined(Q_OS_WIN)
    plugin->registry().add<scrivio::platform::TextInjector>(std::make_shared<scrivio::WindowsTextInjector>());
#else
    plugin->registry().add<scrivio::platform::TextInjector>(std::make_shared<scrivio::XdoTextInjector>());
#endif
}
