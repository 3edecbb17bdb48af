#include "permission_plugin.h"

#include "qt_permissions.h"
#include "scrivio/plugin_registrar.h"

extern "C" void PermissionHandlerWindowsRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar)
{
    if (auto *plugin = scrivio::PluginRegistrar::fromHandle(registrar))
        plugin->registry().add<scrivio::platform::Permissions>(std::make_shared<scrivio::QtPermissions>());
}
