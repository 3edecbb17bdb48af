#include "scrivio/service_registry.h"

#include <cstdio>
#include <utility>

namespace scrivio {

ServiceRegistry &ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::clear()
{
    std::map<std::string, std::shared_ptr<void>> released;
    {
        std::lock_guard lock(m_mutex);
        released.swap(m_services);
        m_reportedMissing.clear();
    }
    // Services are destroyed outside the lock: a destructor may look up another service.
}

void ServiceRegistry::addRaw(const char *name, std::shared_ptr<void> service)
{
    std::shared_ptr<void> replaced;
    std::lock_guard lock(m_mutex);
    auto &slot = m_services[name];
    replaced = std::exchange(slot, std::move(service));
    m_reportedMissing.erase(name);
}

std::shared_ptr<void> ServiceRegistry::getRaw(const char *name) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_services.find(name);
    if (found != m_services.end() && found->second)
        return found->second;
    if (m_reportedMissing.insert(name).second)
        std::fprintf(stderr, "service not registered: %s\n", name);
    return nullptr;
}

} // namespace scrivio
