#pragma once

#include "scrivio_plugin.h"

#include <QString>

// The service the test plug-in registers: it remembers the name it was registered under.
struct TestService {
    static constexpr const char *kServiceName = "scrivio.test_service";
    QString registeredAs;
};

extern "C" SCRIVIO_PLUGIN_API void TestPluginRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar);
