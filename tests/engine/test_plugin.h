#pragma once

#include "scrivio_engine.h"
#include "test_plugin_export.h"

#include <QString>

// The service the test plug-in registers: it remembers the name it was registered under.
struct TestService {
    static constexpr const char *kServiceName = "scrivio.test_service";
    QString registeredAs;
};

extern "C" TEST_PLUGIN_API void TestPluginRegisterWithRegistrar(ScrivioPluginRegistrarRef registrar);
