#pragma once

#include "scrivio/service_registry.h"

namespace scrivio::test {

// Leaves the service registry empty when a test ends, whatever it registered.
class RegistryScope {
public:
    RegistryScope() { ServiceRegistry::instance().clear(); }
    ~RegistryScope() { ServiceRegistry::instance().clear(); }

    template<class Service, class Fake>
    std::shared_ptr<Fake> add(std::shared_ptr<Fake> fake)
    {
        ServiceRegistry::instance().add<Service>(fake);
        return fake;
    }
};

} // namespace scrivio::test
