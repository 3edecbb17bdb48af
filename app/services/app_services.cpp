#include "app_services.h"

#include "qt_documents_folder.h"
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
}

} // namespace scrivio
