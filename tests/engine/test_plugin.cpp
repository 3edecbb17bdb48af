#include "test_plugin.h"

#include "scrivio/plugin_registrar.h"

extern "C" void TestPluginRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar)
{
    auto *plugin = scrivio::PluginRegistrar::fromHandle(registrar);
    plugin->registry().add<TestService>(std::make_shared<TestService>(TestService{plugin->pluginName()}));
}
