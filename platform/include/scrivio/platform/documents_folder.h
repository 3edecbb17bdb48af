#pragma once

#include <QString>

namespace scrivio::platform {

// The current user's Documents folder. path() may be called from any thread.
class DocumentsFolder {
public:
    static constexpr const char *kServiceName = "scrivio.documents_folder";

    virtual ~DocumentsFolder() = default;

    // Absolute path without a trailing separator, or "" when the platform reports none.
    virtual QString path() const = 0;
};

} // namespace scrivio::platform
