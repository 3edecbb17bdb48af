#pragma once

namespace scrivio {

// Registers the platform services that live inside the app library. A service that cannot
// be registered is reported on the console and the app starts without it.
void registerAppServices();

} // namespace scrivio
