#pragma once

#include <QString>

#include <optional>

namespace scrivio::platform {

// Facts about the running program.
class AppInfo {
public:
    static constexpr const char *kServiceName = "scrivio.app_info";

    virtual ~AppInfo() = default;

    // The product version, such as "1.2.3+123", or nothing when it cannot be read.
    virtual std::optional<QString> productVersion() const = 0;
};

} // namespace scrivio::platform
