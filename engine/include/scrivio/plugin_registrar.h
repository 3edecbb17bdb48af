#pragma once

#include "scrivio/service_registry.h"

#include <QString>

namespace scrivio {

// What a plug-in's registration export receives behind its ScrivioPluginRegistrarRef.
class SCRIVIO_ENGINE_API PluginRegistrar {
public:
    PluginRegistrar(QString pluginName, ServiceRegistry &registry);

    static PluginRegistrar *fromHandle(ScrivioPluginRegistrarRef handle);
    ScrivioPluginRegistrarRef handle();

    const QString &pluginName() const { return m_pluginName; }
    ServiceRegistry &registry() const { return m_registry; }

private:
    QString m_pluginName;
    ServiceRegistry &m_registry;
};

} // namespace scrivio
