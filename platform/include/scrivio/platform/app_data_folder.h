#pragma once

#include <QString>

namespace scrivio::platform {

// The folder where the program keeps the current user's data (the scanned text between runs).
class AppDataFolder {
public:
    static constexpr const char *kServiceName = "scrivio.app_data_folder";

    virtual ~AppDataFolder() = default;

    // Absolute path without a trailing separator, or "" when the platform reports none. The
    // folder may not exist yet.
    virtual QString path() const = 0;
};

} // namespace scrivio::platform
