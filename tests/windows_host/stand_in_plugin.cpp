// A native plug-in stand-in: records that it was registered and through which registrar.
// Built once per plug-in, with STAND_IN_REGISTER naming the registration export.
#include "record.h"

#include STAND_IN_HEADER

extern "C" void STAND_IN_REGISTER(ScrivioPluginRegistrarRef registrar)
{
    record(std::string("register ") + STAND_IN_PLUGIN_NAME + " " + pointerText(registrar));
}
