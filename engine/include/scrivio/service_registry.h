#pragma once

#include "scrivio_engine.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace scrivio {

// The platform services of one running program, by interface. Plug-ins add their
// implementation through their registrar, the app library adds its own at start, tests add
// fakes; the app asks for the interface it needs and never knows who stands behind it.
// An interface names itself with `static constexpr const char *kServiceName`.
class SCRIVIO_ENGINE_API ServiceRegistry {
public:
    static ServiceRegistry &instance();

    template<class Service>
    void add(std::shared_ptr<Service> service)
    {
        addRaw(Service::kServiceName, std::static_pointer_cast<void>(std::move(service)));
    }

    // The registered service, or null (reported once per service on standard error).
    template<class Service>
    std::shared_ptr<Service> get() const
    {
        return std::static_pointer_cast<Service>(getRaw(Service::kServiceName));
    }

    template<class Service>
    void remove()
    {
        addRaw(Service::kServiceName, nullptr);
    }

    void clear();

private:
    void addRaw(const char *name, std::shared_ptr<void> service);
    std::shared_ptr<void> getRaw(const char *name) const;

    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<void>> m_services;
    mutable std::set<std::string> m_reportedMissing;
};

} // namespace scrivio
