#include "scrivio/plugin_registrar.h"

namespace scrivio {

PluginRegistrar::PluginRegistrar(QString pluginName, ServiceRegistry &registry)
    : m_pluginName(std::move(pluginName))
    , m_registry(registry)
{
}

PluginRegistrar *PluginRegistrar::fromHandle(ScrivioPluginRegistrarRef handle)
{
    return reinterpret_cast<PluginRegistrar *>(handle);
}

ScrivioPluginRegistrarRef PluginRegistrar::handle()
{
    return reinterpret_cast<ScrivioPluginRegistrarRef>(this);
}

} // namespace scrivio
