#include "app_services.h"

#include "build_app_info.h"
#include "qt_preference_store.h"
#include "qt_standard_folders.h"
#include "scrivio/service_registry.h"

#include <cstdio>
#include <exception>
#include <functional>

namespace scrivio {

namespace {

void registerService(const char *name, const std::function<void()> &registration)
{
    try {
        registration();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "register service %s failed: %s\n", name, error.what());
    }
}

} // namespace

void registerAppServices()
{
    registerService("documents folder", [] {
        ServiceRegistry::instance().add<platform::DocumentsFolder>(std::make_shared<QtDocumentsFolder>());
    });
    registerService("app data folder", [] {
        ServiceRegistry::instance().add<platform::AppDataFolder>(std::make_shared<QtAppDataFolder>());
    });
    registerService("app information",
                    [] { ServiceRegistry::instance().add<platform::AppInfo>(std::make_shared<BuildAppInfo>()); });
    // After the Documents folder: opening the store may log.
    registerService("preference store", [] {
        ServiceRegistry::instance().add<platform::PreferenceStore>(
            std::shared_ptr<platform::PreferenceStore>(QtPreferenceStore::openUserStore()));
    });
}

} // namespace scrivio
