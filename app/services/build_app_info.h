#pragma once

#include "scrivio/platform/app_info.h"

namespace scrivio {

// The program's facts as the build recorded them (Linux), or as the executable's version
// resource carries them (Windows).
class BuildAppInfo : public platform::AppInfo {
public:
    std::optional<QString> productVersion() const override;
};

} // namespace scrivio
